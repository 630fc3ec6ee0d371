#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 4: bodies on the floor, and the help panel that teaches fighting off a zombie.
class CutSceneScript4 : public ash::Component {
    ASH_COMPONENT(CutSceneScript4)

public:
    std::vector<ash::Ref<ash::GameObject>> deads;
    ash::Ref<ash::GameObject> helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    bool isCutSceneShowed = false;
    bool needHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

private:
    story::Managers m_;
};

}  // namespace game
