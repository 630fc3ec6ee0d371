#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 5: a staff member busy at her desk is surprised by a zombie, runs for the chair in the
// corner and is caught there. 3.5 s after she dies her key lies at her hand; when she rises she
// patrols the floor on her own route, faster than the zombie that bit her.
class CutSceneScript5 : public ash::Component {
    ASH_COMPONENT(CutSceneScript5)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Speed of the risen staff member's agent, m/s.
    static constexpr float kRisenSpeed = 1.5f;

    Obj staff;                 // the staff member (an NPCScript)
    Obj zombie;                // the zombie that finds her
    std::vector<Obj> waypoints;  // the risen staff member's patrol route
    Obj chair;                 // where she runs to
    Obj leftHand;              // where her key falls; her own left hand when not set

    void Start() override;

    ash::Routine StoryRoutine();
};

}  // namespace game
