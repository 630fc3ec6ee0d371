// Blows that end a fight, seen from the zombie: knock-downs, head shots, and how risen ones behave.
#include <gtest/gtest.h>

#include "game/humans/FightRecord.h"
#include "tests/game/zombies/ZombieScene.h"

namespace zombietest {
namespace {

class KnockDownTest : public ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        game::InstallHumans();
        Floor();
    }
};

TEST_F(KnockDownTest, KnockedDownZombieLetsGoLiesSixPointFourSecondsAndGetsUp) {
    game::HumanScript* h = Human({0, 0, 0});
    game::ZombieScript* z = Zombie({0, 0, 0.6f}, {.yaw = 180.0f});
    z->attackStrength = 1.0f;
    Frames(1);
    z->GrabHuman(h->gameObject());
    h->protection = 10.0f;
    h->weaponType = "fight";
    h->critChance = 0.0f;
    h->attackPower = 1000.0f;  // every blow knocks down
    h->animHit = "right";
    h->ResolveHit();
    EXPECT_FALSE(h->attacked);
    EXPECT_TRUE(z->knockdown);
    EXPECT_EQ(z->state, game::ZombieScript::State::idle);
    Seconds(0.3f);
    EXPECT_FALSE(z->attackTarget);
    EXPECT_FALSE(z->mainCollider->enabled());
    Seconds(6.0f);
    EXPECT_TRUE(z->knockdown);
    Seconds(0.2f);
    EXPECT_FALSE(z->knockdown);
    EXPECT_TRUE(z->mainCollider->enabled());
    EXPECT_FALSE(h->isDead);
}

TEST_F(KnockDownTest, HeadShotLeavesTheZombieListAndAStillBody) {
    game::HumanScript* h = Human({0, 0, 0});
    game::ZombieScript* z = Zombie({0, 0, 0.6f});
    Frames(1);
    game::ZombieScript::StartHeadShot(*h, *z, "left");
    EXPECT_TRUE(z->isDead);
    EXPECT_TRUE(world->zombieList.empty());
    Seconds(0.3f);
    z->DeathAnimDone();
    EXPECT_EQ(z->gameObject()->tag, "zombieBody");
    Seconds(3.0f);
    EXPECT_FALSE(z->enabled());
}

struct IdleCase {
    int lightMode;
    bool walkInDark;
    bool lowPerformance;
    size_t zombies;
    bool idle;
};

class RisenIdleTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(RisenIdleTest, RisenZombieStaysIdleInTheDarkOrInACrowd) {
    const IdleCase& c = GetParam();
    EXPECT_EQ(game::ZombieScript::RisesIdle(c.lightMode, c.walkInDark, c.lowPerformance, c.zombies), c.idle);
}

INSTANTIATE_TEST_SUITE_P(Rules, RisenIdleTest,
                         ::testing::Values(IdleCase{1, false, false, 1, true},   // dark level
                                           IdleCase{2, false, false, 1, false},  // lit level
                                           IdleCase{0, false, false, 5, false},
                                           IdleCase{0, false, false, 6, true},
                                           IdleCase{0, false, true, 3, false},
                                           IdleCase{0, false, true, 4, true}));

}  // namespace
}  // namespace zombietest
