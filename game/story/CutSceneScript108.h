#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 108: a man hiding in the ward bolts for the far door once the zombie near him gives
// chase, screaming as he goes; the zombie follows him away from the survivors' way.
class CutSceneScript108 : public ash::Component {
    ASH_COMPONENT(CutSceneScript108)

public:
    ash::Ref<ash::GameObject> zombie;
    ash::Ref<ash::GameObject> human;
    ash::Ref<ash::GameObject> waypointT;

    void Start() override;
    ash::Routine FleeRoutine();
};

}  // namespace game
