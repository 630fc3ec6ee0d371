#pragma once

#include "engine/core/Ref.h"

namespace ash {
class GameObject;
}  // namespace ash

namespace game {

class ElevatorScript;

namespace story {

// The elevator component of `elevator` (on it or on one of its children, as the cabin prefab
// keeps it on "Lift"), or null.
ElevatorScript* ElevatorOf(const ash::Ref<ash::GameObject>& elevator);
// The level's story opens the doors as the call area would (nothing opens a moving elevator).
void OpenElevator(const ash::Ref<ash::GameObject>& elevator);

}  // namespace story
}  // namespace game
