/*
 * Keeps two flags that say whether a living Jason or Emily is inside the trigger volume. Entering
 * raises a flag and leaving lowers it, while the stay callback lowers it for a survivor who dies
 * inside and so may not leave.
 */
#include "game/humans/PlayersDetectorScript.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/humans/HumanScript.h"

namespace game {

ASH_DEFINE_COMPONENT(PlayersDetectorScript)

void PlayersDetectorScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<PlayersDetectorScript>(t)
        .Field("JasonInside", &PlayersDetectorScript::JasonInside)
        .Field("EmilyInside", &PlayersDetectorScript::EmilyInside);
}

namespace {

ash::GameObject* Parent(const ash::Collider& c) {
    ash::Transform* p = c.transform()->parent();
    return p ? p->gameObject() : nullptr;
}

bool Contains(const ash::GameObject* g, const char* part) { return g->name.find(part) != std::string::npos; }

// A parent without a HumanScript counts as alive, so the tag and the name alone decide for it.
bool Dead(const ash::GameObject* g) {
    const HumanScript* h = g->GetComponent<HumanScript>();
    return h && h->isDead;
}

}  // namespace

void PlayersDetectorScript::OnTriggerEnter(ash::Collider& other) {
    ash::GameObject* p = Parent(other);
    if (!p || !p->CompareTag("human") || Dead(p)) return;
    if (Contains(p, "Jason")) JasonInside = true;
    if (Contains(p, "Emily")) EmilyInside = true;
}

void PlayersDetectorScript::OnTriggerStay(ash::Collider& other) {
    ash::GameObject* p = Parent(other);
    // The living return here: raising a flag is left to the enter callback.
    if (!p || !p->CompareTag("human") || !Dead(p)) return;
    if (Contains(p, "Jason")) JasonInside = false;
    if (Contains(p, "Emily")) EmilyInside = false;
}

void PlayersDetectorScript::OnTriggerExit(ash::Collider& other) {
    ash::GameObject* p = Parent(other);
    // The tag is not tested, so a body that rose inside, now tagged "zombie" but with its old name
    // still within the new one, also clears its flag on leaving.
    if (!p) return;
    if (Contains(p, "Jason")) JasonInside = false;
    if (Contains(p, "Emily")) EmilyInside = false;
}

}  // namespace game
