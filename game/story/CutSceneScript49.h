#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

class NPCScript;

// Level 49: the power fails in the pump hall. In the red emergency light the zombies that stood
// still set off; a maintenance worker goes at a SWAT zombie with his bat (it rings off the helmet
// as often as not) while the nurse with him runs for the lift and gets away in it. The worker
// loses, and rises later in the hall, helmeted, standing still.
class CutSceneScript49 : public ash::Component {
    ASH_COMPONENT(CutSceneScript49)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Seconds from start to the power cut.
    static constexpr float kPowerCut = 1.7f;
    // The fight bar the worker gets back for a blow that does not ring off the helmet.
    static constexpr float kBlowRelief = 0.15f;
    // Seconds the story waits for the SWAT zombie to give chase before it lets the lift go.
    static constexpr float kChaseWait = 15.0f;

    Obj elevator;
    std::vector<Obj> survivors;  // [0] the worker, [1] the nurse who escapes
    std::vector<Obj> waypoints;  // [0] by the lift, [1] inside the cabin, [2] where both head first
    Obj workerFlashlight;
    Obj swatZombie;

    void Start() override;

    ash::Routine StoryRoutine();
    ash::Routine FightWatch();

private:
    void PowerFails();
    NPCScript* Worker() const;
    NPCScript* Nurse() const;
    bool NurseGone() const;
    bool SwatChasesOrGone() const;
    // The lift answers its call mat again (when it stands shut).
    void ReleaseLift();
    bool escaped_ = false;
    ash::Routine EscapeRoutine();
};

}  // namespace game
