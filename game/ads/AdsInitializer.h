#pragma once

#include "engine/core/Component.h"

namespace game {

// Starts the advertising facility on its first frame with the build's application key.
class AdsInitializer : public ash::Component {
    ASH_COMPONENT(AdsInitializer)

public:
    bool consentValue = false;  // the player's consent to personalised adverts, passed on
    bool testMode = false;      // test adverts (the cards say so)

    void Start() override;
};

}  // namespace game
