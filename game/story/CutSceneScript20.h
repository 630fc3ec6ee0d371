#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

class ElevatorScript;
class ZombieDetectorScript;

// Level 20, the last of episode 1: Jason arrives by elevator. The doors start to open on a hall of
// zombies and shut again, the zombies that came to look go back to their rounds, the button is
// dead, and Bill speaks up from the hall. Their talk ends the episode. A zombie that got into the
// cabin ends the talk after Bill's first line and the level goes on as play.
class CutSceneScript20 : public ash::Component {
    ASH_COMPONENT(CutSceneScript20)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Jason turns in the cabin at this many radians per second.
    static constexpr float kTurnRate = 5.0f;

    ash::Ref<ElevatorScript> elevator;
    ash::Ref<ZombieDetectorScript> Zdetector;  // the cabin's
    std::vector<Obj> deads;
    Obj Bill;
    std::vector<Obj> waypoint;  // [0] the doors, [1] the cabin's side wall
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj joystick;

    void Awake() override;
    void Start() override;
    void SkipButton();

private:
    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine();
    void TurnPlayerTo(size_t w);
    void ZombiesBackToTheirRounds();
    void ElevatorButton();
    story::Managers m_;
    ash::Coroutine turn_;
    bool skipping_ = false;
};

}  // namespace game
