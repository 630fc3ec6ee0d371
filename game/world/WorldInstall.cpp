/*
 * Asks the type system for each world component in one call, then fetches the world hooks.
 */
#include "game/world/WorldInstall.h"

#include "engine/core/TypeInfo.h"
#include "game/humans/PlayersDetectorScript.h"
#include "game/world/DoorScript.h"
#include "game/world/ElevatorInsideScript.h"
#include "game/world/ElevatorScript.h"
#include "game/world/FurnitureScript.h"
#include "game/world/FurnitureToucherChecker.h"
#include "game/world/LightSwitcherScript.h"
#include "game/world/LockSignScript.h"
#include "game/world/RebakeScript.h"
#include "game/world/RoofScript.h"
#include "game/world/WorldHooks.h"
#include "game/world/ZombieDetectorScript.h"

namespace game {

void InstallWorld() {
    // A new world component that content should name needs its own line in this list.
    ash::TypeOf<DoorScript>();
    ash::TypeOf<ElevatorScript>();
    ash::TypeOf<ElevatorDoorScript>();
    ash::TypeOf<ElevatorInsideScript>();
    ash::TypeOf<ZombieDetectorScript>();
    ash::TypeOf<PlayersDetectorScript>();
    ash::TypeOf<LightSwitcherScript>();
    ash::TypeOf<FurnitureScript>();
    ash::TypeOf<FurnitureToucherChecker>();
    ash::TypeOf<LockSignScript>();
    ash::TypeOf<RebakeScript>();
    ash::TypeOf<RoofScript>();
    // The returned reference is dropped; the call is made so that the hooks are first fetched here
    // at the latest.
    WorldHooks::Get();
}

}  // namespace game
