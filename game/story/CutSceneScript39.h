#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 39: Bill, bitten, walks a floor whose zombies lose interest in him. His first thought
// comes in slow motion at the start; the first zombie that takes after him gives up a second later
// and he understands why (the second thought, once per arrival). From then on no zombie sees him.
// Only one instance runs: a second copy in the scene does nothing.
class CutSceneScript39 : public ash::Component {
    ASH_COMPONENT(CutSceneScript39)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Game time runs this much slower during the first thought.
    static constexpr float kSlowMotion = 0.1f;
    // Bill is this close (m, flat, to the leaf's middle) when he bumps into a locked door.
    static constexpr float kBumpDistance = 0.75f;

    Obj visitor;
    std::vector<Obj> zombies;
    Obj dialogObj;
    Obj skipCutSceneButton;
    Obj joystick;
    bool isCutSceneShowed = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void SkipButton();

    // The live instance, or null.
    static CutSceneScript39* instance();

private:
    ash::Routine FirstMonologue();
    ash::Routine SecondMonologue();
    ash::Routine GiveUpRoutine(Obj zombie);
    ash::Routine SkipRoutine();
    void BumpIntoDoors();
    bool duplicate_ = false;
    bool secondDone_ = false;
    bool skipping_ = false;
    std::vector<bool> watched_;  // per zombie: its give-up is under way
    story::Managers m_;
    ash::Coroutine cor;
};

}  // namespace game
