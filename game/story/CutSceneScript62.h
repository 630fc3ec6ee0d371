#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 62: the elevator, the floor's way out, stands open from the start.
class CutSceneScript62 : public ash::Component {
    ASH_COMPONENT(CutSceneScript62)

public:
    ash::Ref<ash::GameObject> elevator;  // the elevator's "Lift" (its ElevatorScript)

    void Start() override;
};

}  // namespace game
