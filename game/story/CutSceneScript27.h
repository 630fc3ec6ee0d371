#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 27: a body on the floor, two groups of things scattered at random, and one of the three
// exit doors standing in its wall, each with the same chance; the other two are not there.
class CutSceneScript27 : public ash::Component {
    ASH_COMPONENT(CutSceneScript27)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj corpse;
    std::vector<Obj> waypoints1, waypoints2, objects1, objects2;
    std::vector<Obj> exitDoors;
    int exitShown = -1;  // index into exitDoors of the door left standing

    void Awake() override;
    void Start() override;
};

}  // namespace game
