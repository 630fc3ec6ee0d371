#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 44: a body by the lift, and the lift standing open for whoever reaches it first.
class CutSceneScript44 : public ash::Component {
    ASH_COMPONENT(CutSceneScript44)

public:
    ash::Ref<ash::GameObject> corpse;
    ash::Ref<ash::GameObject> elevator;

    void Start() override;
};

}  // namespace game
