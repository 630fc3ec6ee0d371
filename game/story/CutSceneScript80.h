#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 80: the room where someone drank their last days away. Bodies among the bottles, a short
// talk between Jason and Emily on the first arrival, and on this floor the alcohol stays shut: its
// button is shown but cannot be pressed.
class CutSceneScript80 : public ash::Component {
    ASH_COMPONENT(CutSceneScript80)

public:
    using Obj = ash::Ref<ash::GameObject>;

    std::vector<Obj> deads;
    Obj dialogObj;
    Obj skipCutSceneButton;
    bool isCutSceneShowed = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void SkipButton();

    ash::Routine StoryRoutine();
    ash::Routine SkipRoutine();

private:
    story::Managers m_;
    ash::Coroutine cor;
    bool skipping_ = false;
};

}  // namespace game
