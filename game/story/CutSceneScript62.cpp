/*
 * Opens the elevator's doors once, at level start, by way of the elevator's own coroutine.
 */
#include "game/story/CutSceneScript62.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/world/ElevatorScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript62)

void CutSceneScript62::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript62>(t).Field("elevator", &CutSceneScript62::elevator);
}

void CutSceneScript62::Start() {
    auto* e = elevator ? elevator->GetComponent<ElevatorScript>() : nullptr;
    if (!e) {
        ash::Debug::Log("CutSceneScript62: no elevator; it stays shut");
        return;
    }
    e->isBusy = true;
    // Started on the elevator, so the opening belongs to it and not to this component.
    e->StartCoroutine(e->DoorsOpen(0.0f));
}

}  // namespace game
