#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

class NPCScript;

// Level 40, the last of episode 2: Bill shoves a cabinet into the passage the horde comes up by.
// If it is in place before any zombie gets through, he pries the stuck lift open for Jason, gives
// him the crowbar, says goodbye, and ends it with his revolver before he turns. A zombie through
// the passage when the cabinet lands loses the level. The end writes Bill's last rounds and his
// silencer for the next level (which gives Jason the revolver) and shows the episode's win menu.
class CutSceneScript40 : public ash::Component {
    ASH_COMPONENT(CutSceneScript40)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // The cabinet is in place within this distance (m, flat) of waypoint[0].
    static constexpr float kCabinetInPlace = 0.1f;
    // A zombie further up than this (world z, m) is through the passage.
    static constexpr float kBreachZ = 4.3f;

    Obj elevator;
    std::vector<Obj> deads;
    Obj Jason;
    // [0] the cabinet's place in the passage, [1] where Bill stands after it, [2] in front of the
    // lift, [3] the lift's doors, [4] where Bill goes at the end.
    std::vector<Obj> waypoint;
    Obj cabinet;
    Obj fakeBill;
    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj joystick;
    bool skipped = false;
    bool needHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();
    void SkipButton();

    ash::Routine StoryRoutine();

private:
    ash::Routine SkipRoutine();
    void PrepareTheEnd();
    NPCScript* Bill() const;
    ash::GameObject* BillObj() const;
    story::Managers m_;
    bool ending_ = false;
};

}  // namespace game
