#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace ash {
class Toggle;
}  // namespace ash

namespace game {

// Level 103: Jason and Emily hear a fat zombie behind the wall and agree to split up, one making
// noise while the other slips past. After the talk the help panel tells how to switch between
// them; it shows after every first run of the talk, whatever the hints setting says.
class CutSceneScript103 : public ash::Component {
    ASH_COMPONENT(CutSceneScript103)

public:
    ash::Ref<ash::GameObject> Jason;
    ash::Ref<ash::GameObject> Emily;
    ash::Ref<ash::GameObject> dialogObj;
    ash::Ref<ash::GameObject> skipCutSceneButton;
    ash::Ref<ash::GameObject> fjScript;  // the on-screen stick
    ash::Ref<ash::GameObject> helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    bool isCutSceneShowed = false;

    void Awake() override;
    void Start() override;
    void SkipButton();
    void CloseHelpButton();

    ash::Routine DialogueRoutine();
    ash::Routine SkipRoutine();

private:
    story::Managers m_;
    bool skipping_ = false;
};

}  // namespace game
