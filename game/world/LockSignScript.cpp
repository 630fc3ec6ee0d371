/*
 * Keeps a lock sign's renderers in step with its door: Awake settles which door that is,
 * LateUpdate reads its lockStrength, and Show touches the renderers only when the answer changes.
 */
#include "game/world/LockSignScript.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/DoorScript.h"

namespace game {

ASH_DEFINE_COMPONENT(LockSignScript)

void LockSignScript::Reflect(ash::TypeInfo& t) { ash::TypeBuilder<LockSignScript>(t).Field("door", &LockSignScript::door); }

void LockSignScript::Awake() {
    // A door set in the level data wins; otherwise the climb starts at the parent and stops at the
    // first DoorScript.
    if (!door)
        for (ash::Transform* t = transform()->parent(); t && !door; t = t->parent())
            if (auto* d = t->gameObject()->GetComponent<DoorScript>()) door = d;
    if (!door) ash::Debug::Log(gameObject()->name + ": a lock sign with no door above it stays hidden");
    Show(door && door.Get()->lockStrength > 0);
}

void LockSignScript::LateUpdate() {
    DoorScript* d = door.Get();
    Show(d && d->lockStrength > 0);
}

void LockSignScript::Show(bool on) {
    // shown_ starts true, so a first Show(true) returns here and leaves the renderers as they were
    // loaded.
    if (on == shown_) return;
    shown_ = on;
    for (auto* s : gameObject()->GetComponentsInChildren<ash::SpriteRenderer>()) s->SetEnabled(on);
    for (auto* m : gameObject()->GetComponentsInChildren<ash::MeshRenderer>()) m->SetEnabled(on);
}

}  // namespace game
