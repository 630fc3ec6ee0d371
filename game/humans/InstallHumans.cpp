/*
 * Enters the human component types, and the zombies' fight events, into the type registry and then
 * brings up the host that serves them.
 */
#include "engine/core/TypeInfo.h"
#include "game/humans/AttackButtonScript.h"
#include "game/humans/HealthBarScript.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/NPCScript.h"
#include "game/humans/ReanimationScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/zombies/ZombieBodyEvents.h"

namespace game {

void RegisterHumanTypes() {
    // TypeOf is called for its registering effect and the result is dropped; a new component type
    // needs its own line here before level content can name it.
    ash::TypeOf<HumanScript>();
    ash::TypeOf<PlayerScript>();
    ash::TypeOf<NPCScript>();
    ash::TypeOf<ReanimationScript>();
    ash::TypeOf<AttackButtonScript>();
    ash::TypeOf<ThrowColaButtonScript>();
    ash::TypeOf<ColaScript>();
    ash::TypeOf<AlcoholScript>();
    ash::TypeOf<EquipmentScript>();
    ash::TypeOf<CollectedCoinScript>();
    ash::TypeOf<TextPopupScript>();
    ash::TypeOf<BloodPaddleScript>();
    ash::TypeOf<HealthBarScript>();
    // The zombies' fight events; their component is put on a zombie when a fight reaches it.
    ash::TypeOf<ZombieBodyEvents>();
}

void InstallHumans() {
    RegisterHumanTypes();
    HumanHost::Get();
}

}  // namespace game
