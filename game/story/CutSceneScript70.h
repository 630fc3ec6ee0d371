#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 70, the last of episode 3: Emily has shut herself in the pharmacy, a zombie scratching at
// its door. Once it is dead and the survivor reaches the door, the two meet: ten lines between them,
// then the episode ends (the win menu saying episode 3 is complete, leading to level 71). A restart
// after the dialogue was seen ends the episode at the door without it.
class CutSceneScript70 : public ash::Component {
    ASH_COMPONENT(CutSceneScript70)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // How close (metres, flat) to `waypointT` the meeting starts.
    static constexpr float kNear = 1.0f;

    Obj Emily;
    Obj zombie;
    Obj DS;         // the pharmacy door's leaf (its DoorScript)
    Obj waypointT;  // before the door
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj fjScript;  // the stick
    bool isCutSceneShowed = false;

    void Awake() override;
    void Start() override;
    void SkipButton();
    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine();

private:
    void DoorCollider(bool on);
    story::Managers m_;
    ash::Coroutine cor_;
    bool skipping_ = false;
};

}  // namespace game
