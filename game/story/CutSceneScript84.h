#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 84: two zombies stand in one of two pairs of places, drawn at random on every attempt, so
// the way past them is not learnt by heart.
class CutSceneScript84 : public ash::Component {
    ASH_COMPONENT(CutSceneScript84)

public:
    using Obj = ash::Ref<ash::GameObject>;

    std::vector<Obj> waypointT;  // four places
    std::vector<Obj> zombies;    // two zombies, hidden until placed

    void Start() override;
};

}  // namespace game
