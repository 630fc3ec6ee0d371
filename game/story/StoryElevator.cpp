/*
 * Finds the lift component behind a level object and starts its doors opening, unless the lift is
 * busy or already open.
 */
#include "game/story/StoryElevator.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "game/world/ElevatorScript.h"

namespace game::story {

ElevatorScript* ElevatorOf(const ash::Ref<ash::GameObject>& elevator) {
    if (!elevator) return nullptr;
    if (auto* e = elevator->GetComponent<ElevatorScript>()) return e;
    return elevator->GetComponentInChildren<ElevatorScript>(true);
}

void OpenElevator(const ash::Ref<ash::GameObject>& elevator) {
    ElevatorScript* e = ElevatorOf(elevator);
    if (!e) {
        ash::Debug::Log("no elevator for the story to open");
        return;
    }
    if (e->isBusy || e->opened) return;
    // Raised before the coroutine starts, so a second call meanwhile returns early and the doors
    // are not started twice.
    e->isBusy = true;
    e->StartCoroutine(e->DoorsOpen(0.0f));
}

}  // namespace game::story
