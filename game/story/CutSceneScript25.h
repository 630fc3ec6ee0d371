#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 25: the help panel (when due), two groups of things scattered at random over their own
// spots on every attempt, and a staff member who panics at the first zombie she sees.
class CutSceneScript25 : public ash::Component {
    ASH_COMPONENT(CutSceneScript25)

public:
    using Obj = ash::Ref<ash::GameObject>;

    std::vector<Obj> waypoints1, objects1, waypoints2, objects2;
    Obj staff;
    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    bool isCutSceneShowed = false;
    bool showHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

private:
    story::Managers m_;
};

}  // namespace game
