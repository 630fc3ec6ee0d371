/*
 * Starts the panic, lays out the bodies and follows the nun from her run to her rising. Start
 * launches coroutines that run side by side: NunRoutine sends her to the first waypoint, while
 * RisenRoutine waits for her tag to become zombie and then sets her round and health.
 */
#include "game/story/CutSceneScript79.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript79)

void CutSceneScript79::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript79>(t)
        .Field("people", &CutSceneScript79::people)
        .Field("deads", &CutSceneScript79::deads)
        .Field("nun", &CutSceneScript79::nun)
        .Field("waypoints", &CutSceneScript79::waypoints);
}

void CutSceneScript79::Start() {
    for (const Obj& p : people)
        if (auto* npc = p ? p->GetComponent<NPCScript>() : nullptr) npc->PanicRun();
    for (const Obj& d : deads) story::PoseDead(d.Get());
    StartCoroutine(NunRoutine());
    StartCoroutine(story::KeyCarrierHintRoutine(nun, 0.6f, true));
    StartCoroutine(RisenRoutine());
}

ash::Routine CutSceneScript79::NunRoutine() {
    co_await ash::WaitForSeconds{1.0f};
    auto* npc = nun ? nun->GetComponent<NPCScript>() : nullptr;
    // Without a first waypoint she neither screams nor runs.
    if (!npc || waypoints.empty() || !waypoints[0]) co_return;
    HumanHost::Get().PlayRandomSound("womanScreamSounds", 0.5f);
    npc->NPCMoveTo(waypoints[0]->transform()->position(), "isRunPanicking");
}

ash::Routine CutSceneScript79::RisenRoutine() {
    co_await ash::WaitUntil{[this] { return !nun || nun->CompareTag("zombie"); }};
    // The wait above also ends when she is gone, which leaves nobody to set up.
    if (!nun) co_return;
    co_await ash::WaitForSeconds{1.0f};
    auto* z = nun ? nun->GetComponent<ZombieScript>() : nullptr;
    if (!z) co_return;
    z->waypoints = waypoints;
    // Index 0 was the goal of her run, so the round starts at 1; a shorter list leaves targetWP as
    // it was.
    if (waypoints.size() > 1 && waypoints[1]) z->targetWP = waypoints[1]->transform()->position();
    z->health = kNunHealth;
}

}  // namespace game
