#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameSetup.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

struct KindCase {
    const char* prefab;
    bool helmet;
};

class ZombiePrefabTest : public zombietest::ZombieTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        ash::InstallRendering(true);
        game::RegisterGame();
        game::InstallZombies();
    }
};

// Every kind comes whole: the body, the agent, the animator, the sound, the main collider on the
// zombie layer and the cone's holder with its renderer, the cone handed to it on the first frame.
TEST_P(ZombiePrefabTest, KindIsCompleteAndDrawsItsCone) {
    ash::ContentError err;
    ash::GameObject* g = ash::Content::Get().InstantiatePrefab(GetParam().prefab, nullptr, err);
    ASSERT_TRUE(g) << err.Line();
    auto* z = g->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(z);
    EXPECT_EQ(z->zombieName, GetParam().prefab);
    EXPECT_EQ(z->haveHelmet, GetParam().helmet);
    EXPECT_GT(z->health, 0);
    EXPECT_GE(z->speed, 0.56f);
    EXPECT_LE(z->speed, 1.2f);
    EXPECT_LE(z->attackStrength, 2.0f);
    EXPECT_EQ(g->tag, "zombie");
    EXPECT_TRUE(z->agent);
    EXPECT_FALSE(z->agent->updateRotation);
    EXPECT_TRUE(z->anim);
    EXPECT_TRUE(z->eatAudioSource);
    ASSERT_TRUE(z->mainCollider);
    EXPECT_EQ(z->mainCollider->gameObject()->tag, "zombie");
    EXPECT_EQ(z->mainCollider->gameObject()->layer, 10);
    ASSERT_TRUE(z->viewMeshFilter);
    EXPECT_NE(z->viewMeshFilter.Get(), g);
    Frames(2);
    auto* mr = z->viewMeshFilter->GetComponent<ash::MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh, z->viewMesh);
    EXPECT_FALSE(z->viewMesh->vertices().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZombiePrefabTest,
                         ::testing::Values(KindCase{"Zombie", false}, KindCase{"FatZombie", false},
                                           KindCase{"SWATZombie", true}, KindCase{"ZombieMarine", false}),
                         [](const auto& info) { return std::string(info.param.prefab); });

}  // namespace

namespace {

class ZombieLevelTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallRendering(true);
        game::RegisterGame();
    }
};

// A level built from its file: the game manager lists the zombies, and in twenty seconds of play
// each of them has set off to wander with its cone on the floor.
TEST_F(ZombieLevelTest, LevelZombiesWanderWithTheirCones) {
    ASSERT_TRUE(game::StartRun(-1, std::string(ASHFALLOW_SOURCE_DIR) + "/tests/levels/patrol.json"));
    Frames(2);
    std::vector<game::ZombieScript*> zombies;
    for (auto* t : ash::GameObject::Find("Characters")->transform()->children())
        if (auto* z = t->gameObject()->GetComponent<game::ZombieScript>()) zombies.push_back(z);
    ASSERT_EQ(zombies.size(), 2u);
    std::vector<ash::Vector3> start;
    for (auto* z : zombies) start.push_back(z->transform()->position());
    std::vector<bool> moved(zombies.size(), false);
    for (int f = 0; f < 20 * 60; ++f) {
        Frames(1);
        for (size_t i = 0; i < zombies.size(); ++i)
            moved[i] = moved[i] || ash::Vector3::Distance(zombies[i]->transform()->position(), start[i]) > 1.0f;
    }
    for (size_t i = 0; i < zombies.size(); ++i) {
        EXPECT_TRUE(moved[i]) << zombies[i]->gameObject()->name;
        EXPECT_GT(zombies[i]->viewMesh->vertices().size(), 40u);
    }
}

}  // namespace
