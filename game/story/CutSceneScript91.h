#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

class ElevatorScript;
class ElevatorInsideScript;

// Level 91: the elevator hall. When Jason or Emily steps into it the two talk by the open lift;
// afterwards the zombie in the side room starts its beat and the exit sign over the lift blinks
// before the lift will take them down. Until the sign has blinked the cabin does not depart.
class CutSceneScript91 : public ash::Component {
    ASH_COMPONENT(CutSceneScript91)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj Jason;
    Obj Emily;
    Obj corpse;
    Obj exitSign;                  // the elevator's sign, hidden until it blinks
    std::vector<Obj> waypointsT;   // [0] where Emily stands for the talk, [1] where Jason does
    Obj ZS;                        // the zombie that leaves its spot once they have talked
    ash::Ref<ElevatorScript> elevScript;
    ash::Ref<ElevatorInsideScript> elevInsideScript;
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj fjScript;

    // The hall begins this far along z (metres): stepping past it starts the talk.
    static constexpr float kHallZ = 6.3f;

    void Awake() override;
    void Start() override;
    void SkipButton();

    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine();
    // The sign blinks, then the cabin takes them down and the component is done.
    ash::Routine SignRoutine();

private:
    ash::Routine HideSignNextFrame();
    story::Managers m_;
    bool skipping_ = false;
};

}  // namespace game
