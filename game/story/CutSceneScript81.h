#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/story/StorySteps.h"

namespace ash {
class Toggle;
}  // namespace ash

namespace game {

// Level 81: the way out of the hospital is held by a SWAT officer under orders to let nobody leave.
// Emily is steered; Jason, dressed as the save left him, talks to the officer, is shot at and falls.
// From then on the officer watches the lobby: Emily past the line of his gun (z 4.7 m) is shot dead
// at once.
class CutSceneScript81 : public ash::Component {
    ASH_COMPONENT(CutSceneScript81)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj Jason;     // Jason as a non-player character
    Obj SWAT;      // the officer
    Obj fakeSWAT;  // who speaks the officer's lines (the officer himself when not set)
    // [0] where Jason runs, [1] where Emily runs, [2]-[4] the officer's aim points.
    std::vector<Obj> waypointsT;
    Obj skipCutSceneButton;
    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    Obj dialogObj;

    // Past this z (metres) Emily stands in the officer's line of fire.
    static constexpr float kFireLineZ = 4.7f;
    // Emily's scripted run to her cover, m/s.
    static constexpr float kRunSpeed = 2.5f;

    void Awake() override;
    void Start() override;
    void SkipButton();
    void CloseHelpButton();

    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine();
    ash::Routine EmilyWatchRoutine();

private:
    void DressJason();
    ash::Routine ShotRoutine(ash::Vector3 target, bool ricochet);
    ash::Routine RunPlayerRoutine(ash::Vector3 to);
    ash::Routine JasonFallsRoutine(bool withHelp);
    void KillPlayer();
    story::Managers m_;
    ash::Coroutine cor;
    ash::Coroutine run_;
    bool skipping_ = false;
};

}  // namespace game
