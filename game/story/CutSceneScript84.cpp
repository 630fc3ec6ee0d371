/*
 * Draws one of two placements for a pair of zombies when the level starts, moves both there and
 * then makes them visible.
 */
#include "game/story/CutSceneScript84.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript84)

void CutSceneScript84::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript84>(t)
        .Field("waypointT", &CutSceneScript84::waypointT)
        .Field("zombies", &CutSceneScript84::zombies);
}

void CutSceneScript84::Start() {
    if (waypointT.size() < 4 || zombies.size() < 2) {
        ash::Debug::Log("CutSceneScript84: needs four places and two zombies; they stay where they are");
        // With an incomplete setup the zombies are still shown, so the level does not lose them.
        for (const Obj& z : zombies)
            if (z) z->SetActive(true);
        return;
    }
    const bool first = ash::Random::value() < 0.5f;
    // A draw of 0.3 sends the zombies to places 2 and 0, a draw of 0.7 to places 3 and 1.
    const size_t to[2] = {first ? 2u : 3u, first ? 0u : 1u};
    for (size_t i = 0; i < 2; ++i) {
        ash::GameObject* z = zombies[i].Get();
        ash::GameObject* at = waypointT[to[i]].Get();
        if (!z || !at) continue;
        // Agent, transform and targetWP all get the same point, so none of them draws the zombie
        // back to where it stood in the scene.
        if (auto* agent = z->GetComponent<ash::NavMeshAgent>()) agent->Warp(at->transform()->position());
        z->transform()->SetPosition(at->transform()->position());
        if (auto* zs = z->GetComponent<ZombieScript>()) zs->targetWP = at->transform()->position();
        z->SetActive(true);
    }
}

}  // namespace game
