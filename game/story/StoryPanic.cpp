/*
 * Holds its own copy of the list across the one-frame wait, so the caller's vector may go; dead
 * people are passed over without a log line.
 */
#include "game/story/StoryPanic.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "game/humans/NPCScript.h"

namespace game::story {

ash::Routine PanicRunAll(std::vector<ash::Ref<ash::GameObject>> people) {
    co_await ash::NextFrame{};
    for (const auto& p : people) {
        NPCScript* npc = p ? p->GetComponent<NPCScript>() : nullptr;
        if (npc) {
            if (!npc->isDead) npc->PanicRun();
        } else ash::Debug::Log(std::string("panic: ") + (p ? p->name : std::string("a missing object")) + " is no person");
    }
}

}  // namespace game::story
