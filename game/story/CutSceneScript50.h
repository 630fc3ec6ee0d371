#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 50: the staff who are left run from anything that comes near, the first of them limping;
// a body on the floor, and the lift standing open at the far end.
class CutSceneScript50 : public ash::Component {
    ASH_COMPONENT(CutSceneScript50)

public:
    // The first person's agent speed, m/s: hurt, he cannot outrun anyone.
    static constexpr float kLimpSpeed = 0.6f;

    std::vector<ash::Ref<ash::GameObject>> people;
    ash::Ref<ash::GameObject> corpse;
    ash::Ref<ash::GameObject> elevator;

    void Start() override;
};

}  // namespace game
