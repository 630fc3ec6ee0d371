/*
 * Keeps one flag current from trigger events: a stay event rewrites it, and an exit clears it
 * until a living zombie still inside reports its next stay.
 */
#include "game/world/ZombieDetectorScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(ZombieDetectorScript)

void ZombieDetectorScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ZombieDetectorScript>(t).Field("zombieInside", &ZombieDetectorScript::zombieInside);
}

void ZombieDetectorScript::OnTriggerStay(ash::Collider& other) {
    if (!other.gameObject()->CompareTag("zombie")) return;
    // The zombie's collider sits under the object that carries its ZombieScript.
    ZombieScript* z = other.GetComponent<ZombieScript>();
    if (!z)
        if (ash::Transform* p = other.transform()->parent()) z = p->gameObject()->GetComponent<ZombieScript>();
    // Assigned on each zombie's stay event rather than only set, so one from a dead zombie clears
    // the flag without waiting for an exit.
    zombieInside = z && !z->isDead;
}

void ZombieDetectorScript::OnTriggerExit(ash::Collider& other) {
    if (other.gameObject()->CompareTag("zombie")) zombieInside = false;
}

}  // namespace game
