#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 29: the things of the floor scattered at random over their spots on every attempt.
class CutSceneScript29 : public ash::Component {
    ASH_COMPONENT(CutSceneScript29)

public:
    using Obj = ash::Ref<ash::GameObject>;

    std::vector<Obj> waypoints, objects;

    void Start() override;
};

}  // namespace game
