#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 18: a body in the hall, two groups of things scattered over their own spots on every
// attempt, one of the two exits open (even odds), and a patient of the first group who runs from
// anyone who comes near.
class CutSceneScript18 : public ash::Component {
    ASH_COMPONENT(CutSceneScript18)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // The first group's member who panics (its sixth).
    static constexpr size_t kPanicking = 5;

    Obj corpse;
    std::vector<Obj> waypoints1;
    std::vector<Obj> waypoints2;
    std::vector<Obj> objects1;
    std::vector<Obj> objects2;
    std::vector<Obj> exitDoors;  // hidden in the level; one is shown

    void Awake() override;
    void Start() override;
};

}  // namespace game
