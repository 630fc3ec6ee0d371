/*
 * Sets the people running, poses a body and opens the lift, all in one pass of Start with no
 * coroutine.
 */
#include "game/story/CutSceneScript50.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/humans/NPCScript.h"
#include "game/story/StoryElevator.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript50)

void CutSceneScript50::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript50>(t)
        .Field("people", &CutSceneScript50::people)
        .Field("corpse", &CutSceneScript50::corpse)
        .Field("elevator", &CutSceneScript50::elevator);
}

void CutSceneScript50::Start() {
    for (size_t i = 0; i < people.size(); ++i) {
        auto* npc = people[i] ? people[i]->GetComponent<NPCScript>() : nullptr;
        if (!npc) continue;
        // Only entry 0 limps; if it is empty, nobody takes its place. Both the stored speed and
        // the agent's present one are lowered before PanicRun sends him off.
        if (i == 0) {
            npc->defaultNMSpeed = kLimpSpeed;
            if (ash::NavMeshAgent* a = npc->agent.Get()) a->speed = kLimpSpeed;
        }
        npc->PanicRun();
    }
    story::PoseDead(corpse.Get());
    story::OpenElevator(elevator);
}

}  // namespace game
