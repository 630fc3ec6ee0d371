#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 9: the doctor's clothes lie on the floor. Once the survivor has put them on, the help
// panel tells what clothes are for, and the achievement for leaving the underpants behind is
// reported.
class CutSceneScript9 : public ash::Component {
    ASH_COMPONENT(CutSceneScript9)

public:
    ash::Ref<ash::GameObject> doctorClothes;  // the pick-up
    ash::Ref<ash::GameObject> helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    ash::Ref<ash::GameObject> joystick;
    bool isCutSceneShowed = false;
    bool needHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();
    ash::Routine ClothesRoutine();

private:
    static void ReportNoUnderpants();
    story::Managers m_;
};

}  // namespace game
