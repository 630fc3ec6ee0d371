#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace ash {
class Toggle;
}  // namespace ash

namespace game {

// Level 90: Jason is wounded and cannot be steered; Emily leads. When she reaches him at the
// meeting point the two talk, she finds a lantern, and from then on both must get out past the
// soldier who sweeps the dark hall with his flashlight and shoots whatever comes close. Reaching
// the meeting point with a zombie on her heels loses the level.
class CutSceneScript90 : public ash::Component {
    ASH_COMPONENT(CutSceneScript90)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj Emily;
    Obj Jason;
    Obj SWAT;
    Obj SWATFlashlight;            // the officer's light, switched with the hall's light
    // [0] the meeting point, [1] Emily at the lantern, [2] Emily and [3] Jason after the talk,
    // [4] [5] [6] the officer's sweep, [7] where he looks with the lights on, [8] his beat's end.
    std::vector<Obj> waypointsT;
    Obj fatZombie;
    Obj lantern;
    Obj DS;                        // the door the officer watches
    Obj infoFlashlight;
    Obj EmilyWeapon;
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj helpMenu1;
    Obj helpMenu2;
    ash::Ref<ash::Toggle> turnOffHelpToggle;

    // Metres: Emily this close to the meeting point starts the talk; the officer shoots her this
    // close, or when she is this close to the watched door while he faces it; he cries out this
    // close to the fat zombie.
    static constexpr float kMeetRadius = 0.7f;
    static constexpr float kShootRadius = 3.0f;
    static constexpr float kDoorRadius = 2.2f;
    static constexpr float kFatRadius = 4.2f;

    void Awake() override;
    void Start() override;
    void SkipButton();
    void CloseHelpButton1();
    void CloseHelpButton2();

    ash::Routine EmilyWatchRoutine();
    ash::Routine DialogueRoutine();
    ash::Routine SkipRoutine();
    ash::Routine SWATRoutine();

    // Whether a zombie is after Emily as she arrives: the fat zombie, or the officer risen.
    bool Chased() const;

private:
    ash::Routine GiveEmilyTheStick();
    ash::Routine HelpAfter(Obj panel, float seconds);
    ash::Routine ShootEmily();
    ash::Routine SWATRisesRoutine();
    void KillEmily();
    story::Managers m_;
    ash::Coroutine cor_;
    bool helpOff_ = false;
    bool skipping_ = false;
    bool shooting_ = false;
    int sweep_ = 0;  // which of the sweep's three points the officer faces
};

}  // namespace game
