/*
 * Waits for one zombie to start a chase, then makes the hidden man scream and run to a set point.
 */
#include "game/story/CutSceneScript108.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/audio/SoundManager.h"
#include "game/humans/NPCScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript108)

void CutSceneScript108::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript108>(t)
        .Field("zombie", &CutSceneScript108::zombie)
        .Field("human", &CutSceneScript108::human)
        .Field("waypointT", &CutSceneScript108::waypointT);
}

void CutSceneScript108::Start() { StartCoroutine(FleeRoutine()); }

ash::Routine CutSceneScript108::FleeRoutine() {
    co_await ash::WaitUntil{[this] {
        auto* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr;
        // A missing zombie, or one without its script, also ends the wait, so the man still runs
        // instead of hiding for good.
        return !z || z->state == ZombieScript::State::chase;
    }};
    co_await ash::WaitForSeconds{1.0f};
    if (SoundManager* sm = SoundManager::instance()) sm->RandomizeSfx(0.6f, sm->manScreamSounds);
    auto* npc = human ? human->GetComponent<NPCScript>() : nullptr;
    // The scream above does not depend on this: without a man or a point it is still heard, but
    // nobody moves.
    if (npc && waypointT) npc->NPCMoveTo(waypointT->transform()->position(), "isRunPanicking");
}

}  // namespace game
