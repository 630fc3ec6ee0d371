#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 45: a SWAT officer holds the guard post with the last two rounds of his revolver and the
// floor's key on him. When the zombies get him, his key falls from his hand 3.5 s later. A help
// panel tells that the living can carry keys too; while it is up no zombie moves.
class CutSceneScript45 : public ash::Component {
    ASH_COMPONENT(CutSceneScript45)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Rounds left in the officer's revolver.
    static constexpr int kOfficerRounds = 2;
    // Seconds from his death to the key on the floor.
    static constexpr float kKeyDelay = 3.5f;

    Obj dead;                        // a body posed dead
    std::vector<Obj> zombieCorpses;  // zombies already put down
    Obj swat;                        // the officer (an NPCScript)
    Obj leftHand;                    // where the key falls; the officer's own left hand when not set
    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    bool showHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

    ash::Routine HelpRoutine();
    ash::Routine SwatRoutine();

private:
    void SetZombiesEnabled(bool on);
    story::Managers m_;
};

}  // namespace game
