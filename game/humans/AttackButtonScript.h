#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace ash {
class Button;
class Image;
}  // namespace ash

namespace game {

// The screen button "Canvas/AttackButton": one attack of the steered survivor per press, then
// unusable for that survivor's weapon cooldown while its image fills up.
class AttackButtonScript : public ash::Component {
    ASH_COMPONENT(AttackButtonScript)

public:
    ash::Ref<ash::Button> button;
    ash::Ref<ash::Image> image;
    float cooldownTimer = 0;  // seconds since the press

    void Start() override;
    void AttackButton();
    ash::Routine AttackButtonRoutine();
};

}  // namespace game
