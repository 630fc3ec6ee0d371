#include "game/humans/NPCScript.h"

#include "engine/core/Reflect.h"

namespace game {

ASH_DEFINE_COMPONENT(NPCScript)

void NPCScript::Reflect(ash::TypeInfo& t) {
    HumanScript::Reflect(t);
    ash::TypeBuilder<NPCScript>(t).Field("karmaPersonage", &NPCScript::karmaPersonage);
}

}  // namespace game
