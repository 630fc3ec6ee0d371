// Coins carried by a zombie drop 2.2 s after its head shot, where the "rnd" preference says.
#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "game/humans/FightRecord.h"
#include "game/humans/Pickups.h"
#include "game/persistence/PrefKeys.h"
#include "tests/game/humans/HumansFixture.h"
#include "tests/game/zombies/ZombieScene.h"

namespace zombietest {
namespace {

// Fixture whose integer parameter is the coin count stored in the preferences. It puts a recording
// host and an empty fight record in place, so the test can see what is spawned and which sounds
// are asked for.
class CoinZombieTest : public ZombieTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        game::InstallHumans();
        Floor();
        BakeNavMesh();
        host = std::make_shared<humanstest::RecordingHost>();
        host->assetsLoaded = true;
        ash::GameObject* coin = ash::GameObject::CreateTemplate("CoinPile");
        coin->tag = "equipment";
        // The template's 3 differs from the stored counts 5 and 0, so a pile holding 5 shows that
        // the drop overwrote the template's amount.
        coin->AddComponent<game::EquipmentScript>()->bullets = 3;
        host->assets.pickUpObjTemplates.resize(25);
        // Slot 24 is where the drop looks for its pile, hence a list of 25 with the other slots
        // left null.
        host->assets.pickUpObjTemplates[24] = coin;
        game::HumanHost::Install(host);
        record = std::make_shared<game::FightRecord>();
        game::FightRecord::Install(record);
        // Preferences outlive a test, so they are wiped here and again in TearDown to keep one
        // run's counts out of the next.
        ash::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        ash::PlayerPrefs::DeleteAll();
        game::FightRecord::Install(nullptr);
        game::HumanHost::Install(nullptr);
        ZombieTest::TearDown();
    }
    std::vector<game::EquipmentScript*> Coins() const {
        std::vector<game::EquipmentScript*> out;
        for (ash::GameObject* g : ash::GameObject::FindGameObjectsWithTag("equipment"))
            if (auto* e = g->GetComponent<game::EquipmentScript>()) out.push_back(e);
        return out;
    }

    std::shared_ptr<humanstest::RecordingHost> host;
    std::shared_ptr<game::FightRecord> record;
};

TEST_P(CoinZombieTest, HeadShotZombieAtIndexThreeDropsItsRndCoinsAfterTwoPointTwoSeconds) {
    const int stored = GetParam();
    game::PrefKeys::SetRnd(3, stored);
    game::PrefKeys::SetRnd(0, 7);  // another character's coins stay with it
    game::HumanScript* h = Human({0, 0, 0});
    game::ZombieScript* z = Zombie({2.0f, 0, 2.0f});
    z->headObj = ash::GameObject::Create("Head", z->transform());
    z->headObj->transform()->SetLocalPosition({0.4f, 0.2f, 0.9f});  // where the fallen head lies
    // The three fillers take indices 0 to 2, which puts the zombie at index 3, the one SetRnd(3,
    // stored) wrote to.
    for (const char* other : {"Nurse", "Doctor", "Cabinet"}) record->commonList.emplace_back(ash::GameObject::Create(other));
    record->commonList.emplace_back(z->gameObject());
    Frames(1);
    ASSERT_EQ(record->CoinsCarried(z->gameObject()), stored);
    game::ZombieScript::StartHeadShot(*h, *z, "right");
    // The two waits bracket the 2.2 s delay: nothing at 2.1 s, the pile at 2.3 s.
    Seconds(2.1f);
    EXPECT_TRUE(Coins().empty());
    Seconds(0.2f);
    auto coins = Coins();
    // A stored 0 must spawn no pile at all, not a pile holding 0.
    if (stored == 0) {
        EXPECT_TRUE(coins.empty());
        return;
    }
    ASSERT_EQ(coins.size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(coins[0]->bullets, stored);
    ash::Vector3 at = coins[0]->transform()->position();
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_NEAR(at.x, 2.0f, 1.0f);
    EXPECT_NEAR(at.z, 2.0f, 1.0f);
    bool dropSound = false;
    for (const auto& s : host->sounds) dropSound |= s.bank == "UISounds" && s.index == 4;
    EXPECT_TRUE(dropSound);
}

INSTANTIATE_TEST_SUITE_P(Stored, CoinZombieTest, ::testing::Values(5, 0));

}  // namespace
}  // namespace zombietest
