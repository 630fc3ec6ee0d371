#pragma once

// The keys a story level hands out, as the scene holds them.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/zombies/ZombieScript.h"

namespace ashtest {

// A key dropped on the floor (by a carrier or a fallen survivor): a "Key" child of "Enviroment".
inline ash::GameObject* DroppedKey() {
    ash::GameObject* env = ash::GameObject::Find("Enviroment");
    if (!env) return nullptr;
    for (ash::Transform* t : env->transform()->children())
        if (t->gameObject()->name == "Key") return t->gameObject();
    return nullptr;
}

// The key-carrier mark: a shown copy of the key template at the scene's root.
inline ash::GameObject* KeyMark() {
    for (ash::GameObject* g : ash::SceneManager::GetActiveScene().GetRootGameObjects())
        if ((g->name == "Key" || g->name == "Key(Clone)") && g->activeInHierarchy()) return g;
    return nullptr;
}

// Puts the key carrier down with a head shot and checks that 2 s after it dies the real key lies on
// the floor (0.5 m up) within 1 m of its torso. `frame` steps the game one frame.
template <class Frame>
void ExpectCarrierDropsKeyTwoSecondsAfterDying(ash::GameObject* carrier, Frame frame) {
    auto* z = carrier ? carrier->GetComponent<game::ZombieScript>() : nullptr;
    ASSERT_TRUE(z);
    game::ZombieScript::StartHeadShot(*z, *z, "right");
    for (int f = 0; f < 120 && !z->isDead; ++f) frame();
    ASSERT_TRUE(z->isDead) << "the carrier did not die";
    const double died = ash::Time::time;
    for (int f = 0; f < 180 && !DroppedKey(); ++f) frame();
    ash::GameObject* key = DroppedKey();
    ASSERT_TRUE(key) << "no key from the dead carrier";
    EXPECT_NEAR(ash::Time::time - died, 2.0, 0.1);
    const ash::Vector3 k = key->transform()->position(), torso = z->torso->transform()->position();
    EXPECT_FLOAT_EQ(k.y, 0.5f);
    EXPECT_LT(std::hypot(k.x - torso.x, k.z - torso.z), 1.05f);
}

}  // namespace ashtest
