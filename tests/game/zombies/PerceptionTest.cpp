/*
 * Puts a zombie and a human, or some other object that makes a noise, on a flat floor and checks
 * what the zombie sees, hears, remembers and does about it. Sight and hearing both feed the same
 * state: a target to chase, a countdown of how long it is remembered, and the last known place to
 * walk to. Some tests call CheckFOV or CheckHearSounds directly for an exact result, while others
 * let frames run until the zombie's own periodic scan gets there. Time limits in RunUntil are
 * upper bounds, so a slower scan or a longer pause in the game code can break them.
 */
#include <gtest/gtest.h>

#include "tests/game/zombies/ZombieScene.h"

namespace {

using ash::Vector3;
using State = game::ZombieScript::State;
using zombietest::ZombieTest;

struct SightCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    Vector3 human;
    bool wall;        // a wall 2 m in front of the zombie
    int lightMode;
    bool lightOn;
    bool canSeeInDark;
    // Set when a zombie already holds the human; such a human is passed over even in plain view.
    bool attacked;
    bool seen;
};

class SightTest : public ZombieTest, public ::testing::WithParamInterface<SightCase> {};

// A zombie at the origin looking along +z with the default cone (radius 5, 90°).
TEST_P(SightTest, ConeRadiusWallsAndDarkness) {
    const SightCase c = GetParam();
    Floor();
    // The wall spans x from -2 to 2 and rises from the floor to 2.5 m, so a human straight ahead
    // at 4 m is fully hidden.
    if (c.wall) Wall({0, 1.25f, 2}, {4, 2.5f, 0.2f});
    // The table uses modes 0, 1 and 2. Mode 1 is the one in which the human must carry a light or
    // the zombie must see in the dark.
    world->lightMode = static_cast<game::LightMode>(c.lightMode);
    game::ZombieScript* z = Zombie({0, 0, 0}, {.canSeeInDark = c.canSeeInDark, .animator = false});
    game::HumanScript* h = Human(c.human);
    h->isLightSourceOn = c.lightOn;
    h->attacked = c.attacked;
    Frames(1);
    z->CheckFOV();
    EXPECT_EQ(z->visibleTargets.size(), c.seen ? 1u : 0u);
    EXPECT_EQ(z->state == State::chase, c.seen);
    // For an unseen human this demands that the target is not that human, so a scan that picked a
    // target without listing it would fail too.
    EXPECT_EQ(z->targetToChase.Get() == h->gameObject(), c.seen);
}

// The two cone cases differ in angle alone. At (2.6, 3) the human is 3.97 m away and atan(2.6/3)
// is about 41°, inside the 45° half angle. At (3.5, 3) it is 4.61 m away, still within the radius,
// but at about 49°.
INSTANTIATE_TEST_SUITE_P(
    Cases, SightTest,
    ::testing::Values(SightCase{"ahead", {0, 0, 4}, false, 0, false, false, false, true},
                      SightCase{"edgeOfCone", {2.6f, 0, 3}, false, 0, false, false, false, true},
                      SightCase{"outsideCone", {3.5f, 0, 3}, false, 0, false, false, false, false},
                      SightCase{"behind", {0, 0, -3}, false, 0, false, false, false, false},
                      SightCase{"beyondRadius", {0, 0, 6.3f}, false, 0, false, false, false, false},
                      SightCase{"behindWall", {0, 0, 4}, true, 0, false, false, false, false},
                      SightCase{"darkNoLight", {0, 0, 4}, false, 1, false, false, false, false},
                      SightCase{"darkWithLight", {0, 0, 4}, false, 1, true, false, false, true},
                      SightCase{"darkSeer", {0, 0, 4}, false, 1, false, true, false, true},
                      SightCase{"lightBackOn", {0, 0, 4}, false, 2, false, false, false, true},
                      SightCase{"heldByAnother", {0, 0, 4}, false, 0, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves the nav mesh to each test, because the hunger test moves nobody. Tests that need it bake
// it before they create the zombie.
class ZombieSimTest : public ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        Floor();
    }
};

TEST_F(ZombieSimTest, TheNearerOfTwoHumansIsChasedAndARememberedOneBringsNoNewChaseSound) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    // Both humans are inside the cone, at about 14° and 22° from its axis, so distance decides:
    // 4.12 m against 2.69 m. The farther one is created first, so picking the first found would
    // fail.
    game::HumanScript* farH = Human({1, 0, 4}, "Far");
    game::HumanScript* nearH = Human({-1, 0, 2.5f}, "Near");
    Frames(1);
    z->CheckFOV();
    EXPECT_EQ(z->targetToChase.Get(), nearH->gameObject());
    EXPECT_EQ(z->memoryOftargetToChase, 5);
    EXPECT_TRUE(Played("zombieChaseSounds"));
    // Without this the sound of the first sighting would still be in the list and hide the result
    // of the second scan.
    world->soundsPlayed.clear();
    z->state = State::idle;  // as if the chase had ended without the human being lost
    z->CheckFOV();
    EXPECT_FALSE(Played("zombieChaseSounds"));
    (void)farH;
}

TEST_F(ZombieSimTest, MemoryFallsEachScanAndTheTargetIsForgottenAfterFiveScans) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({0, 0, 3});
    // A sighting sets the memory to 5, as the test above shows, so reading 4 means the countdown
    // is running before the human disappears.
    ASSERT_TRUE(RunUntil([&] { return z->memoryOftargetToChase == 4; }, 1.5f));
    EXPECT_EQ(z->targetToChase.Get(), h->gameObject());
    // Out of sight: 4 → 3 → 2 → 1 → 0, and at the end of the scan that reads 0 it is forgotten.
    h->gameObject()->SetActive(false);
    for (int expected : {3, 2, 1, 0}) {
        ASSERT_TRUE(RunUntil([&] { return z->memoryOftargetToChase == expected; }, 0.3f)) << expected;
        // Even at 0 the target is still held; it goes together with the step to -1.
        EXPECT_TRUE(z->targetToChase);
    }
    ASSERT_TRUE(RunUntil([&] { return z->memoryOftargetToChase == -1; }, 0.3f));
    EXPECT_FALSE(z->targetToChase);
}

TEST_F(ZombieSimTest, ChaseEndsAtTheLastKnownPlaceWithLookAroundAndDisappointment) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({0, 0, 4});
    ASSERT_TRUE(RunUntil([&] { return z->state == State::chase; }, 1.5f));
    h->gameObject()->SetActive(false);  // slips away
    ASSERT_TRUE(RunUntil([&] { return z->state == State::idle; }, 10.0f));
    // The last known place keeps its value after the chase ends, which lets the test measure from
    // it.
    EXPECT_LT(Vector3::Distance(z->transform()->position(), z->lastKnownTargetPos), 0.4f);
    EXPECT_TRUE(Played("disappointmentSounds"));
    EXPECT_TRUE(z->anim->GetBool("isLookAround"));
    EXPECT_FALSE(z->anim->GetBool("isRunning"));
    // Looking around goes on after the state is already idle, so the animator flag and isCheckPos
    // need this extra time to clear.
    Seconds(5.0f);
    EXPECT_FALSE(z->anim->GetBool("isLookAround"));
    EXPECT_FALSE(z->isCheckPos);
    EXPECT_EQ(z->state, State::idle);  // stays where it is: it never wanders
}

TEST_F(ZombieSimTest, AChasedHumanTakenByAnotherZombieIsDroppedAtOnce) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({0, 0, 4});
    // The state can be chase while the zombie is still paused, so the test waits until it is
    // really running.
    ASSERT_TRUE(RunUntil([&] { return z->state == State::chase && !z->isPause; }, 2.0f));
    h->attacked = true;
    // One frame must be enough: the drop may not wait for the next scan, about 12 frames away.
    Frames(1);
    EXPECT_EQ(z->state, State::idle);
    EXPECT_FALSE(z->targetToChase);
    // Unlike a human lost from sight, a taken one leaves no place to check.
    EXPECT_FALSE(z->isCheckPos);
}

TEST_F(ZombieSimTest, ChaserGrabsTheHumanItCatches) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({0, 0, 3});
    ASSERT_TRUE(RunUntil([&] { return z->state == State::attack; }, 8.0f));
    EXPECT_EQ(z->attackTarget.Get(), h->gameObject());
    EXPECT_TRUE(h->attacked);
}

TEST_F(ZombieSimTest, TurnsToAFootstepWalksThereLooksAroundAndGivesUp) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    // The distance, 3.61 m, is inside the view radius; the angle of about 124° from the forward
    // axis is what hides the human.
    game::HumanScript* h = Human({-3, 0, -2});  // behind: not seen
    Frames(1);
    world->AddNoiseObjectToList(h->gameObject(), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return z->state == State::rotate; }, 1.5f));
    EXPECT_TRUE(z->HearSignShowing());
    EXPECT_TRUE(Played("zombieHearSounds"));
    EXPECT_TRUE(z->isCheckPos);
    // Left active, the human would come into the cone as the zombie turns, and a chase would
    // replace the check.
    h->gameObject()->SetActive(false);  // gone before the zombie turns round
    ASSERT_TRUE(RunUntil([&] { return z->state == State::checkPos; }, 5.0f));
    ASSERT_TRUE(RunUntil([&] { return z->state == State::idle; }, 10.0f));
    EXPECT_LT(Vector3::Distance(z->transform()->position(), {-3, 0, -2}), 1.0f);
    Seconds(5.0f);
    EXPECT_FALSE(z->isCheckPos);
    EXPECT_FALSE(z->HearSignShowing());
}

TEST_F(ZombieSimTest, ASecondNoiseIsIgnoredWhileTheSignShowsAndRedirectsAfterIt) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0}, {.yaw = 180});
    // Bare objects without a HumanScript can be heard but give the zombie nothing to chase, so
    // hearing is tested alone.
    ash::GameObject* a = ash::GameObject::Create("A");
    ash::GameObject* b = ash::GameObject::Create("B");
    a->transform()->SetPosition({3, 0, 0});
    b->transform()->SetPosition({-3, 0, 0});
    Frames(1);
    world->AddNoiseObjectToList(a, 1.0f);
    ASSERT_TRUE(RunUntil([&] { return z->HearSignShowing(); }, 1.5f));
    const Vector3 goal = z->lastKnownTargetPos;
    EXPECT_NEAR(goal.x, 3.0f, 0.3f);
    Frames(12);  // the next scan, sign still up
    world->AddNoiseObjectToList(b, 1.0f);
    // 15 frames are 0.25 s at 60 frames a second, longer than the 12 frames between scans, so a
    // scan has had its chance to react.
    Frames(15);
    EXPECT_EQ(z->lastKnownTargetPos, goal);
    ASSERT_TRUE(RunUntil([&] { return !z->HearSignShowing(); }, 2.0f));
    world->AddNoiseObjectToList(b, 1.0f);
    Frames(15);
    EXPECT_NEAR(z->lastKnownTargetPos.x, -3.0f, 0.3f);
}

TEST_F(ZombieSimTest, ANoiseOfTheChasedHumanMovesTheDestinationAndACanDoesNot) {
    BakeNavMesh();
    game::ZombieScript* z = Zombie({0, 0, 0});
    game::HumanScript* h = Human({0, 0, 4});
    ash::GameObject* can = ash::GameObject::Create("Can");
    can->transform()->SetPosition({2, 0, -1});
    ASSERT_TRUE(RunUntil([&] { return z->state == State::chase && !z->isPause; }, 2.0f));
    h->gameObject()->SetActive(false);
    // Lets one scan pass without a sighting, so the memory is falling but the chase is still on.
    Frames(13);
    ASSERT_LE(z->memoryOftargetToChase, 4);
    // Filling the list by hand and calling CheckHearSounds leaves out the world's noise list and
    // the timing of scans.
    z->listOfHearedObjects.emplace_back(can);
    z->CheckHearSounds();
    EXPECT_EQ(z->state, State::chase);
    EXPECT_FALSE(z->HearSignShowing());
    h->gameObject()->SetActive(true);
    h->transform()->SetPosition({1, 0, 4});
    // The can must go, or the second call would judge both objects.
    z->listOfHearedObjects.clear();
    z->listOfHearedObjects.emplace_back(h->gameObject());
    z->CheckHearSounds();
    EXPECT_EQ(z->state, State::chase);
    EXPECT_TRUE(z->HearSignShowing());
    // The human was last seen at x = 0, so a destination near 1 can only come from the noise.
    EXPECT_NEAR(z->agent->destination().x, 1.0f, 0.3f);
}

TEST_F(ZombieSimTest, HungerScalesSpeedAndViewToSeventyPercent) {
    game::ZombieScript* z = Zombie({0, 0, 0}, {.hunger = 0.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(z->HungerMultiplier(), 0.7f);
    // The factor passed in and the hunger multiplier are multiplied: 2.0 × 0.7 = 1.4 times the
    // default speed.
    EXPECT_FLOAT_EQ(z->SetNMSpeed(2.0f), z->defaultNMSpeed * 1.4f);
    // The view radius is not scaled on the first frame but some time later, so the test waits for
    // it to leave 5; 5 × 0.7 gives 3.5.
    ASSERT_TRUE(RunUntil([&] { return z->viewRadius < 5.0f; }, 1.5f));
    EXPECT_NEAR(z->viewRadius, 3.5f, 0.01f);
    z->hunger = 1.0f;
    EXPECT_FLOAT_EQ(z->SetNMSpeed(1.0f), z->defaultNMSpeed);
    z->hunger = 7.0f;  // out of range counts as full
    EXPECT_FLOAT_EQ(z->HungerMultiplier(), 1.0f);
}

}  // namespace
