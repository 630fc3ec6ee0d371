#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 16: a plumber who will not wait runs ahead down the corridor and is caught; while the
// zombie is busy with him the way is open. A help panel first tells what a zombie busy with its
// prey cannot do.
class CutSceneScript16 : public ash::Component {
    ASH_COMPONENT(CutSceneScript16)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    Obj plumber;
    Obj corpse;
    Obj waypoint;  // where the plumber runs
    bool needHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

    ash::Routine PlumberRoutine();

private:
    story::Managers m_;
};

}  // namespace game
