// Level 79 as shipped, from a fresh install: the nun who carries the key runs screaming out of the
// chapel into the corridor's zombie, rises walking her round with only 15 health, and the key
// lies by her 2 s after she is put down for good.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/NPCScript.h"
#include "game/story/CutSceneScript79.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

float Flat(const ash::Vector3& a, const ash::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

GameObject* DroppedKey() {
    GameObject* env = GameObject::Find("Enviroment");
    if (!env) return nullptr;
    for (ash::Transform* t : env->transform()->children())
        if (t->gameObject()->name == "Key") return t->gameObject();
    return nullptr;
}

class Level79Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a fresh install
    }
};

TEST_F(Level79Story, TheNunRunsRisesWithTheKeyAndDropsItWhenPutDown) {
    ASSERT_TRUE(game::StartRun(79, ""));
    Frames(1);
    auto* gm = game::GameManagerScript::instance();
    GameObject* nun = GameObject::Find("Characters/Nun");
    GameObject* run = GameObject::Find("Enviroment/Points/NunRun");
    ASSERT_TRUE(gm && nun && run && GameObject::Find("CutScene")->GetComponent<game::CutSceneScript79>());
    EXPECT_FALSE(DroppedKey()) << "the key lies about before she is down";

    // A second in she runs for the corridor's end, the zombie there takes her, and she rises.
    ASSERT_TRUE(Until(2.0f, [&] { return nun->GetComponent<game::NPCScript>()->state == game::NPCScript::State::moving; }))
        << "the nun never ran";
    ASSERT_TRUE(Until(60.0f, [&] { return nun->CompareTag("zombie"); })) << "the nun never rose";
    auto* z = nun->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(z);
    ASSERT_TRUE(Until(1.5f, [&] { return z->health == game::CutSceneScript79::kNunHealth; })) << "she rose as strong as any";
    ASSERT_EQ(z->waypoints.size(), 4u);
    GameObject* first = GameObject::Find("Enviroment/Points/NunRound1");
    EXPECT_LT(Flat(z->targetWP, first->transform()->position()), 0.05f) << "she does not walk her round";
    EXPECT_FALSE(DroppedKey());

    // Put down for good: the key by her 2 s later, at the floor's key height.
    game::ZombieScript::StartHeadShot(*z, *z, "right");
    ASSERT_TRUE(Until(2.0f, [&] { return z->isDead; }));
    const double died = ash::Time::time;
    ASSERT_TRUE(Until(3.0f, [] { return DroppedKey() != nullptr; })) << "no key from the nun";
    EXPECT_NEAR(ash::Time::time - died, 2.0, 0.1);
    EXPECT_LT(Flat(DroppedKey()->transform()->position(), z->torso->transform()->position()), 1.05f);
}

}  // namespace
