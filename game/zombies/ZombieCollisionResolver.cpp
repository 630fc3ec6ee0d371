/*
 * Times one contact by the frame clock and, past the limit, has the ZombieScript on this object
 * drop its check, then destroys itself.
 */
#include "game/zombies/ZombieCollisionResolver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(ZombieCollisionResolver)

void ZombieCollisionResolver::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ZombieCollisionResolver> b(t);
    (void)b;
}

void ZombieCollisionResolver::Update() { timer += ash::Time::deltaTime; }

void ZombieCollisionResolver::OnCollisionStay(const ash::Collision& collision) {
    // Contacts with colliders other than col are skipped, and a timer of exactly 1.0 still waits.
    if (collision.collider != col.Get() || timer <= 1.0f) return;
    if (auto* z = gameObject()->GetComponent<ZombieScript>()) z->StopCheckPosZombieOnTheWay(collision.gameObject);
    // One give-up per contact.
    ash::Destroy(this);
}

void ZombieCollisionResolver::OnCollisionExit(const ash::Collision& collision) {
    // A contact that ends at 0.6 s, say, discards its timer without stopping the check.
    if (collision.collider == col.Get()) ash::Destroy(this);
}

}  // namespace game
