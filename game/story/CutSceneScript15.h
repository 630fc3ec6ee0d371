#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 15: a visitor runs in panic; on the first arrival the world slows to a hundredth of its
// pace while the survivor thinks aloud for some ten real seconds, then runs on at full speed.
class CutSceneScript15 : public ash::Component {
    ASH_COMPONENT(CutSceneScript15)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Game time runs this fast during the thought.
    static constexpr float kSlowMotion = 0.01f;

    Obj visitor;
    Obj dialogObj;
    Obj skipCutSceneButton;
    bool isCutSceneShowed = false;

    void Awake() override;
    void Start() override;
    void SkipButton();

    ash::Routine ThoughtRoutine();
    ash::Routine SkipRoutine();

private:
    story::Managers m_;
    bool skipping_ = false;
};

}  // namespace game
