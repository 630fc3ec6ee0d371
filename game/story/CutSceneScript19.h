#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace ash {
class Collider;
}

namespace game {

class ElevatorScript;

// Level 19: the first elevator. A nurse runs from anyone who comes near, a body lies by the lift,
// and the help panel tells how a ride works. Once the elevator's doors have shut on a ride the
// body's collider goes off.
class CutSceneScript19 : public ash::Component {
    ASH_COMPONENT(CutSceneScript19)

public:
    ash::Ref<ash::GameObject> helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    ash::Ref<ash::GameObject> nurse;
    ash::Ref<ash::GameObject> corpse;
    ash::Ref<ash::Collider> corpseCollider;
    ash::Ref<ElevatorScript> elevator;
    bool isCutSceneShowed = false;
    bool needHelp = false;

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

private:
    ash::Routine ElevatorRoutine();
    story::Managers m_;
};

}  // namespace game
