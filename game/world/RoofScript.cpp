#include "game/world/RoofScript.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/base/GameLayers.h"

namespace game {

ASH_DEFINE_COMPONENT(RoofScript)

void RoofScript::Reflect(ash::TypeInfo&) {}

// A survivor's main collider is tagged "human" and sits under the survivor's "Player…" object.
bool RoofScript::IsPlayer(const ash::Collider& other) {
    const ash::GameObject* g = other.gameObject();
    if (!g->CompareTag("human")) return false;
    const ash::Transform* parent = g->transform()->parent();
    return parent && parent->gameObject()->name.find("Player") != std::string::npos;
}

void RoofScript::Show(bool on) {
    // Hidden, it sits on a layer of the game manager's roofMask, which the taps on the level ignore.
    gameObject()->layer = on ? layers::Default() : layers::HiddenRoof();
    if (auto* r = GetComponent<ash::MeshRenderer>()) r->SetEnabled(on);
}

void RoofScript::OnTriggerEnter(ash::Collider& other) {
    if (IsPlayer(other)) Show(false);
}

void RoofScript::OnTriggerStay(ash::Collider& other) {
    if (IsPlayer(other)) playerInside = true;
}

void RoofScript::OnTriggerExit(ash::Collider& other) {
    if (!IsPlayer(other)) return;
    playerInside = false;
    StartCoroutine(EnableRoofRoutine());
}

ash::Routine RoofScript::EnableRoofRoutine() {
    co_await ash::WaitForSeconds{kGraceSeconds};
    if (!playerInside) Show(true);
}

}  // namespace game
