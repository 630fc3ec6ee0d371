// Blows that end a fight, seen from the zombie: knock-downs, head shots, and how risen ones behave.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/humans/FightRecord.h"
#include "tests/game/zombies/ZombieScene.h"

namespace zombietest {
namespace {

// Adds the human side and a floor to the zombie scene, since these blows are struck by a human and
// the bodies come to lie on the ground.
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
    // The grab gives the zombie a target and marks the human as attacked, so the checks below can
    // show that the blow undoes both.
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
    // 6.3 s after the blow it is still down; the next 0.2 s pass the 6.4 s mark.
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
    // Called by hand in place of the animation's end, so the body's new tag does not depend on the
    // length of the clip.
    z->DeathAnimDone();
    EXPECT_EQ(z->gameObject()->tag, "zombieBody");
    Seconds(3.0f);
    EXPECT_FALSE(z->enabled());
}

TEST_F(KnockDownTest, FallOnTheFaceGetsUpTurnedRoundAndLooksAroundFourPointSevenSeconds) {
    // Left-hand blows fall as "Death A" or "Death D"; seeds are tried until each has been seen.
    bool sawFace = false, sawBack = false;
    // The seed decides which fall is played. The loop stops as soon as both have been seen, and
    // the check after it fails if twelve seeds never showed one of them.
    for (int seed = 1; seed <= 12 && !(sawFace && sawBack); ++seed) {
        ash::Random::InitState(seed);
        game::HumanScript* h = Human({0, 0, 0});
        game::ZombieScript* z = Zombie({0, 0, 0.6f}, {.yaw = 180.0f});
        Frames(1);
        // Taken before the blow, as the later angle is measured against the facing at that moment.
        ash::Vector3 before = z->transform()->forward();
        game::ZombieScript::StartKnockDown(*h, *z, "left");
        h->transform()->SetPosition({15.0f, 0, 15.0f});  // out of sight, so the zombie only looks round
        // Stops 0.05 s short of getting up at 3.7 s, while the animator is still in the fall's
        // state and its name tells which fall it was.
        Seconds(3.65f);
        const bool onFace = z->anim->GetCurrentAnimatorStateInfo(0).IsName("Death D");
        Seconds(0.1f);  // 3.7 s: it gets up
        const float turned = ash::Vector3::Angle(before, z->transform()->forward());
        EXPECT_NEAR(turned, onFace ? 180.0f : 0.0f, 1.0f) << "seed " << seed;
        (onFace ? sawFace : sawBack) = true;
        Seconds(2.65f);  // 6.4 s from the blow: standing
        EXPECT_FALSE(z->knockdown);
        EXPECT_NEAR(z->transform()->position().y, 0.0f, 0.05f) << "the body lay on the floor";
        EXPECT_TRUE(z->anim->GetBool("isLookAround"));
        // Together with the next 0.2 s this brackets the 4.7 s of looking round: still on at 4.6
        // s, off at 4.8 s.
        Seconds(4.6f);
        EXPECT_TRUE(z->anim->GetBool("isLookAround")) << "still looking round 4.6 s after standing";
        Seconds(0.2f);
        EXPECT_FALSE(z->anim->GetBool("isLookAround"));
        // Both are removed at once and the list is emptied, so the next seed starts with a single
        // human and a single zombie.
        ash::DestroyImmediate(h->gameObject());
        ash::DestroyImmediate(z->gameObject());
        world->zombieList.clear();
    }
    EXPECT_TRUE(sawFace && sawBack);
}

// One row of the rule: the level's light mode as a plain number, cast to LightMode in the test,
// two switches, the number of zombies and the expected answer.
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
    EXPECT_EQ(game::ZombieScript::RisesIdle(static_cast<game::LightMode>(c.lightMode), c.walkInDark, c.lowPerformance, c.zombies), c.idle);
}

// With light mode 0 the crowd size decides: idle from 6 zombies on, or from 4 with low
// performance. The rows sit on both sides of each limit.
INSTANTIATE_TEST_SUITE_P(Rules, RisenIdleTest,
                         ::testing::Values(IdleCase{1, false, false, 1, true},   // dark level
                                           IdleCase{2, false, false, 1, false},  // lit level
                                           IdleCase{0, false, false, 5, false},
                                           IdleCase{0, false, false, 6, true},
                                           IdleCase{0, false, true, 3, false},
                                           IdleCase{0, false, true, 4, true}));

}  // namespace
}  // namespace zombietest
