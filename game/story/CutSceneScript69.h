#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 69: a nurse's body lies in the corridor to the exit, whose mat blinks red 8 times to show
// the way. Coming within 3.3 m of her the survivor stops, turns to her and speaks one line to
// himself (on the first run only; a restart leaves him playing).
class CutSceneScript69 : public ash::Component {
    ASH_COMPONENT(CutSceneScript69)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // How close (metres, flat) to the body the monologue starts.
    static constexpr float kNear = 3.3f;

    Obj corpse;
    Obj exitMat;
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
    story::Managers m_;
    ash::Coroutine cor_;
    bool skipping_ = false;
};

}  // namespace game
