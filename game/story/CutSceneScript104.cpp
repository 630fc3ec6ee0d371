/*
 * Places the level's objects at random spots on start, then sets one of them running after a short
 * delay.
 */
#include "game/story/CutSceneScript104.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript104)

void CutSceneScript104::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript104>(t)
        .Field("waypoints", &CutSceneScript104::waypoints)
        .Field("objects", &CutSceneScript104::objects);
}

void CutSceneScript104::Start() {
    // With more places than objects the random placing is left out and the objects stay where the
    // scene has them; the panic run is started either way.
    if (objects.size() < waypoints.size()) {
        ash::Debug::Log(gameObject()->name + ": fewer objects than places; nothing is placed at random");
    } else {
        GameManagerScript::RandomPlace(waypoints, objects);
    }
    StartCoroutine(PanicRoutine());
}

ash::Routine CutSceneScript104::PanicRoutine() {
    co_await ash::WaitForSeconds{2.0f};
    if (objects.size() > 1 && objects[1])
        if (auto* npc = objects[1]->GetComponent<NPCScript>()) npc->PanicRun();
}

}  // namespace game
