/*
 * Starts one coroutine for each zombie, which waits until that zombie is far enough from waypointT
 * and then hands it over to its patrol, once.
 */
#include "game/story/CutSceneScript61.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/GameManagerScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript61)

void CutSceneScript61::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript61>(t)
        .Field("waypointT", &CutSceneScript61::waypointT)
        .Field("zombies", &CutSceneScript61::zombies);
}

void CutSceneScript61::Start() {
    for (const Obj& z : zombies)
        if (z) StartCoroutine(LeaveSpotRoutine(z));
}

ash::Routine CutSceneScript61::LeaveSpotRoutine(Obj zombie) {
    co_await ash::WaitUntil{[this, zombie] {
        // Without waypointT the wait ends at once, so a living zombie is released straight away.
        if (!zombie || !waypointT) return true;
        const ash::Vector3 a = zombie->transform()->position(), b = waypointT->transform()->position();
        // Height is left out: offsets of 2 and 1 m give about 2.24, just past the limit.
        return std::hypot(a.x - b.x, a.z - b.z) > kLeaveDistance;
    }};
    ZombieScript* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr;
    if (!z || z->isDead) co_return;
    z->stayIdleWhenLightOn = false;
    GameManagerScript* gm = GameManagerScript::instance();
    // Otherwise stayIdle keeps its value, though the target and the PatrolOrProwl call below still
    // apply.
    if ((gm && gm->lightMode == LightMode::lightBackOn) || z->walkInDark) z->stayIdle = false;
    if (!z->waypoints.empty() && z->waypoints[0]) {
        z->targetWP = z->waypoints[0]->transform()->position();
        z->PatrolOrProwl();
    }
}

}  // namespace game
