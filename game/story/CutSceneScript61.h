#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 61: the zombies stand at their spots round the point `waypointT`; one drawn more than
// 2.2 m from it (by a noise, a thrown can, a chase) gives its spot up and walks its route from then
// on: in the light only when it walks in the dark anyway, or once the light is switched back on.
class CutSceneScript61 : public ash::Component {
    ASH_COMPONENT(CutSceneScript61)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // How far (metres, flat) a zombie must be from `waypointT` before it leaves its spot.
    static constexpr float kLeaveDistance = 2.2f;

    Obj waypointT;
    std::vector<Obj> zombies;

    void Start() override;
    ash::Routine LeaveSpotRoutine(Obj zombie);
};

}  // namespace game
