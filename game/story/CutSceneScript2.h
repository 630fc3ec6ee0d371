#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 2: the help panel that teaches the carried light in the dark. Nothing else: on a restart,
// or with help turned off, the panel and this object are gone at creation.
class CutSceneScript2 : public ash::Component {
    ASH_COMPONENT(CutSceneScript2)

public:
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
