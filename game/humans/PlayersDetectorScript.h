#pragma once

#include "engine/core/Component.h"

namespace game {

// A trigger volume that knows whether Jason and Emily, alive, stand inside it (an elevator on a
// two-survivor level waits for both). A human's colliders are children of the human, so each test
// looks at the touching collider's parent.
class PlayersDetectorScript : public ash::Component {
    ASH_COMPONENT(PlayersDetectorScript)

public:
    bool JasonInside = false;
    bool EmilyInside = false;

    void OnTriggerEnter(ash::Collider& other) override;
    void OnTriggerStay(ash::Collider& other) override;
    void OnTriggerExit(ash::Collider& other) override;
};

}  // namespace game
