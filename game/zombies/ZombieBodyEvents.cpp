/*
 * Binds two animation events by name through reflection and forwards each to the ZombieScript
 * looked up on the same object when the event fires; the event's string argument is ignored.
 */
#include "game/zombies/ZombieBodyEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(ZombieBodyEvents)

void ZombieBodyEvents::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ZombieBodyEvents>(t)
        .Event("DamageAnimDone", &ZombieBodyEvents::DamageAnimDone)
        .Event("BodyFallSound", &ZombieBodyEvents::BodyFallSound);
}

void ZombieBodyEvents::DamageAnimDone(const std::string&) {
    if (auto* z = GetComponent<ZombieScript>()) z->DamageAnimDone();
}

void ZombieBodyEvents::BodyFallSound(const std::string&) {
    if (auto* z = GetComponent<ZombieScript>()) z->BodyFallSound();
}

void ZombieBodyEvents::EnsureOn(ash::GameObject* zombie) {
    // The lookup keeps repeated calls from stacking a second copy; a null zombie is ignored.
    if (zombie && !zombie->GetComponent<ZombieBodyEvents>()) zombie->AddComponent<ZombieBodyEvents>();
}

}  // namespace game
