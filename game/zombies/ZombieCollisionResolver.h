#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ash {
class Collider;
}

namespace game {

// Added to a zombie that bumped into another on the way to a point it checks: once the two have
// been pressed together for more than a second, the zombie gives the check up. It removes itself
// when the contact ends.
class ZombieCollisionResolver : public ash::Component {
    ASH_COMPONENT(ZombieCollisionResolver)

public:
    ash::Ref<ash::Collider> col;  // the other zombie's collider
    float timer = 0.0f;           // seconds since the contact began

    void Update() override;
    void OnCollisionStay(const ash::Collision& collision) override;
    void OnCollisionExit(const ash::Collision& collision) override;
};

}  // namespace game
