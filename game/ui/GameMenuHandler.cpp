#include "game/ui/GameMenuHandler.h"

#include "engine/core/Reflect.h"

namespace game {

ASH_DEFINE_COMPONENT(GameMenuHandler)

void GameMenuHandler::Reflect(ash::TypeInfo& t) { (void)t; }

}  // namespace game
