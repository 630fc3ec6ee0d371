#pragma once

#include "engine/core/Component.h"

namespace ash {
class Collider;
}

namespace game {

// A trigger volume that records whether Jason and Emily, alive, stand in it (an elevator's cabin
// on a two-survivor level). A human's colliders are children of the human object, so each test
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
