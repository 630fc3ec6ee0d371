#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 22: a staff member at her desk sees a zombie coming, screams and runs for the store room,
// where she turns to the door; when the zombie comes on again she runs in panic. 3.5 s after she
// dies her key lies at her hand.
class CutSceneScript22 : public ash::Component {
    ASH_COMPONENT(CutSceneScript22)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // She has reached her hiding place within this distance, metres.
    static constexpr float kArrived = 0.5f;

    Obj staff;     // the staff member (an NPCScript)
    Obj zombie;    // the zombie that finds her
    Obj door;      // the door she turns to once hidden
    Obj waypoint;  // where she hides
    Obj leftHand;  // where her key falls; her own left hand when not set

    void Start() override;

private:
    ash::Routine StoryRoutine();
};

}  // namespace game
