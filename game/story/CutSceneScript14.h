#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 14: a quiet floor with one body on it.
class CutSceneScript14 : public ash::Component {
    ASH_COMPONENT(CutSceneScript14)

public:
    ash::Ref<ash::GameObject> corpse;

    void Awake() override;
};

}  // namespace game
