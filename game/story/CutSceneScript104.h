#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 104: the key, a can and a patient stand at spots drawn at random on every attempt; 2 s
// into the level the patient (object 1) runs in panic and draws the ward's zombies after him.
class CutSceneScript104 : public ash::Component {
    ASH_COMPONENT(CutSceneScript104)

public:
    std::vector<ash::Ref<ash::GameObject>> waypoints;
    std::vector<ash::Ref<ash::GameObject>> objects;

    void Start() override;
    ash::Routine PanicRoutine();
};

}  // namespace game
