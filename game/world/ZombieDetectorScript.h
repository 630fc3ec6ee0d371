#pragma once

#include "engine/core/Component.h"

namespace ash {
class Collider;
}

namespace game {

// A trigger volume that tells whether a living zombie stands in it (an elevator's cabin; story
// scripts watch rooms with it). A zombie lying dead there counts as absent.
class ZombieDetectorScript : public ash::Component {
    ASH_COMPONENT(ZombieDetectorScript)

public:
    bool zombieInside = false;

    void OnTriggerStay(ash::Collider& other) override;
    void OnTriggerExit(ash::Collider& other) override;
};

}  // namespace game
