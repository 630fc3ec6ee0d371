/*
 * Puts the level's key on the floor where its carrier fell. DropKeyAtHand and DropKeyNearFloor
 * choose a point, DropKeyAtZombie passes a torso position to the latter, and all end in DropKey,
 * which makes the object. The callers get null when no key could be made.
 */
#include "game/story/KeyDrop.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

namespace {

// Navigation area of walkable floor.
constexpr int kWalkableArea = 1;

}  // namespace

ash::GameObject* DropKey(const ash::Vector3& point) {
    HumanHost& host = HumanHost::Get();
    const auto& templates = host.Assets().pickUpObjTemplates;
    ash::GameObject* tmpl = templates.empty() ? nullptr : templates[0].Get();
    if (!tmpl) {
        ash::Debug::Log("no key template: the key is not dropped");
        return nullptr;
    }
    host.PlaySound("UISounds", 4, 1.0f);
    ash::GameObject* env = ash::GameObject::Find("Enviroment");
    ash::GameObject* key = ash::Instantiate(*tmpl, env ? env->transform() : nullptr);
    key->name = "Key";  // the level's key, found at "Enviroment/Key" as a placed one is
    // Height comes from the constant, not the point: a hand at (3, 1.4, 7) gives a key at (3, 0.5,
    // 7).
    key->transform()->SetPosition({point.x, 0.5f, point.z});
    key->transform()->SetRotation(ash::Quaternion::identity());
    key->SetActive(true);
    return key;
}

ash::GameObject* DropKeyAtHand(ash::GameObject* hand, HumanScript* carrier) {
    ash::NavMeshHit hit;
    // The sample only tests that floor is near; the key goes to the hand's own x and z, not to the
    // sampled point.
    if (hand && ash::NavMesh::SamplePosition(hand->transform()->position(), hit, 0.3f, kWalkableArea))
        return DropKey(hand->transform()->position());
    ash::GameObject* at = nullptr;
    if (carrier) {
        at = carrier->weaponObjs.empty() ? nullptr : carrier->weaponObjs[0].Get();
        if (!at) at = carrier->gameObject();
    }
    // Last resort: without a carrier the hand is used even though no floor was found near it.
    if (!at) at = hand;
    if (!at) {
        ash::Debug::Log("no carrier for the key: the key is not dropped");
        return nullptr;
    }
    return DropKey(at->transform()->position());
}

ash::GameObject* DropKeyAtZombie(ash::GameObject* zombie) {
    if (!zombie) return nullptr;
    ash::GameObject* torso = nullptr;
    if (auto* z = zombie->GetComponent<ZombieScript>()) torso = z->torso.Get();
    return DropKeyNearFloor((torso ? torso : zombie)->transform()->position());
}

ash::GameObject* DropKeyNearFloor(ash::Vector3 at) {
    ash::NavMeshHit hit;
    // Here the sampled point replaces the position, unlike in DropKeyAtHand, so a body off the
    // mesh still leaves its key on walkable floor.
    if (ash::NavMesh::SamplePosition(at, hit, 1.0f, kWalkableArea)) at = hit.position;
    return DropKey(at);
}

}  // namespace game
