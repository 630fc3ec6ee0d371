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

ash::GameObject* Owner(ash::Collider& other) {
    ash::Transform* parent = other.transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}

bool Named(const ash::GameObject* g, const char* part) { return g && g->name.find(part) != std::string::npos; }

bool Dead(ash::GameObject* g) {
    auto* h = g->GetComponent<HumanScript>();
    return h && h->isDead;
}

}  // namespace

void PlayersDetectorScript::OnTriggerEnter(ash::Collider& other) {
    ash::GameObject* g = Owner(other);
    if (!g || !g->CompareTag("human") || Dead(g)) return;
    if (Named(g, "Jason")) JasonInside = true;
    if (Named(g, "Emily")) EmilyInside = true;
}

void PlayersDetectorScript::OnTriggerStay(ash::Collider& other) {
    ash::GameObject* g = Owner(other);
    if (!g || !g->CompareTag("human") || !Dead(g)) return;
    if (Named(g, "Jason")) JasonInside = false;
    if (Named(g, "Emily")) EmilyInside = false;
}

void PlayersDetectorScript::OnTriggerExit(ash::Collider& other) {
    ash::GameObject* g = Owner(other);
    if (Named(g, "Jason")) JasonInside = false;
    if (Named(g, "Emily")) EmilyInside = false;
}

}  // namespace game
