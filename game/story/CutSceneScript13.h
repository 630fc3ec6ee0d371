#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 13: the level's things (the key, the patient who panics at the sight of anyone) lie in a
// new place on every attempt, and a help panel tells what a panicking person's screams do.
class CutSceneScript13 : public ash::Component {
    ASH_COMPONENT(CutSceneScript13)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    std::vector<Obj> waypoints;
    std::vector<Obj> objects;  // dealt over the waypoints; [2] is the patient who panics
    bool needHelp = false;

    void Start() override;
    void CloseHelpButton();

private:
    story::Managers m_;
};

}  // namespace game
