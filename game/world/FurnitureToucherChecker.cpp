/*
 * Both collision callbacks end in Touch, which resolves a touched object tagged "human" to its
 * living human and stores that one in the FurnitureScript beside it; the latest such touch wins.
 */
#include "game/world/FurnitureToucherChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collision.h"
#include "game/world/FurnitureScript.h"
#include "game/world/WorldHooks.h"

namespace game {

ASH_DEFINE_COMPONENT(FurnitureToucherChecker)

void FurnitureToucherChecker::Reflect(ash::TypeInfo&) {}

void FurnitureToucherChecker::Touch(const ash::Collision& collision) {
    ash::GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("human")) return;
    ash::GameObject* human = WorldHooks::Get().LivingHuman(other);
    if (!human) return;
    if (auto* f = GetComponent<FurnitureScript>()) f->toucher = human;
}

}  // namespace game
