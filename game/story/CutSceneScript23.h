#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 23: the ward's people run in panic from every zombie, and from Bill, that comes near.
class CutSceneScript23 : public ash::Component {
    ASH_COMPONENT(CutSceneScript23)

public:
    std::vector<ash::Ref<ash::GameObject>> people;

    void Start() override;
};

}  // namespace game
