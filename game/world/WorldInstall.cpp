#include "game/world/WorldInstall.h"

#include "engine/core/TypeInfo.h"
#include "game/world/DoorScript.h"
#include "game/world/FurnitureScript.h"
#include "game/world/FurnitureToucherChecker.h"
#include "game/world/LockSignScript.h"
#include "game/world/RebakeScript.h"
#include "game/world/RoofScript.h"
#include "game/world/WorldHooks.h"

namespace game {

void InstallWorld() {
    ash::TypeOf<DoorScript>();
    ash::TypeOf<FurnitureScript>();
    ash::TypeOf<FurnitureToucherChecker>();
    ash::TypeOf<LockSignScript>();
    ash::TypeOf<RebakeScript>();
    ash::TypeOf<RoofScript>();
    WorldHooks::Get();
}

}  // namespace game
