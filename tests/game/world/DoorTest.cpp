#include <cmath>

#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

using ash::Vector3;
using Bank = game::WorldHooks::Bank;

class DoorTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Floor();
    }
};

struct Push {
    const char* name;
    const char* tag;
    float dirZ;      // the walker crosses the doorway along this z direction
    bool opens;      // the door lets the walker through
};

class LockedDoorPushTest : public DoorTest, public ::testing::WithParamInterface<Push> {};

// A walker goes straight through the doorway of a locked door and on; the door falls shut behind.
TEST_P(LockedDoorPushTest, OpensOneWayForHumansAndLocksAgainWhenShut) {
    const Push& p = GetParam();
    game::DoorScript* door = MakeDoor({0, 0, 0}, 3.0f);
    ash::HingeJoint* j = door->joint.Get();
    ash::Rigidbody* walker = MakeWalker("Walker", p.tag, {0.5f, 0, -1.2f * p.dirZ});
    Steps(2);
    float most = 0, least = 0;  // extreme angles seen
    const int frames = 200;
    for (int i = 0; i < frames; ++i) {
        Walk(walker, {0, 0, 1.5f * p.dirZ}, ash::Time::fixedDeltaTime);
        most = std::max(most, j->angle());
        least = std::min(least, j->angle());
    }
    EXPECT_EQ(door->whoTouched.Get(), walker->transform()->Find("MainCollider")->gameObject());
    if (!p.opens) {
        EXPECT_LT(most - least, 1.0f) << "a zombie cannot push a locked door";
        EXPECT_FALSE(door->doorTouched);
        EXPECT_TRUE(hooks->noises.empty());
        return;
    }
    // The push along +z turns the leaf negative, along −z positive; never the other way.
    const float swing = p.dirZ > 0 ? -least : most;
    const float wrongWay = p.dirZ > 0 ? most : -least;
    EXPECT_GT(swing, 45.0f);
    EXPECT_LT(wrongWay, 0.5f);
    // Away from the door, it falls shut and is locked again.
    walker->gameObject()->SetActive(false);
    StepSeconds(6.0f);
    EXPECT_LT(std::fabs(j->angle()), 0.05f);
    EXPECT_FALSE(door->doorTouched);
    EXPECT_EQ(j->limits().min, 0.0f);
    EXPECT_EQ(j->limits().max, 0.0f);
    ASSERT_EQ(hooks->noises.size(), 2u);
    EXPECT_FLOAT_EQ(hooks->noises[0].noisiness, 0.8f);  // creak on opening
    EXPECT_FLOAT_EQ(hooks->noises[1].noisiness, 1.0f);  // falls shut
    EXPECT_EQ(hooks->noises[1].source, "Door");
    ASSERT_GE(hooks->sounds.size(), 2u);
    EXPECT_EQ(hooks->sounds[0].entries, std::vector<int>{0});
    EXPECT_EQ(hooks->sounds.back().entries, std::vector<int>{1});
    EXPECT_FLOAT_EQ(hooks->sounds.back().volume, 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Pushers, LockedDoorPushTest,
                         ::testing::Values(Push{"HumanForward", "human", 1.0f, true},
                                           Push{"HumanBackward", "human", -1.0f, true},
                                           Push{"Zombie", "zombie", 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A story script may end the sequence itself by clearing doorTouched.
TEST_F(DoorTest, ClearedTouchEndsTheOpeningSequence) {
    game::DoorScript* door = MakeDoor({0, 0, 0}, 3.0f);
    Steps(1);
    door->doorTouched = true;
    door->StartCoroutine(door->DoorOpenedRoutine());
    Steps(1);
    EXPECT_EQ(door->joint->limits().min, -120.0f);
    door->doorTouched = false;
    door->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, 40}, {1, 1, 0}, ash::ForceMode::Impulse);
    StepSeconds(0.5f);
    EXPECT_TRUE(hooks->noises.empty()) << "the ended sequence no longer watches the hinge";
}

struct Bang {
    const char* name;
    float speed;          // hinge °/s at the contact
    const char* pusher;   // tag of whoever last touched the door
    float loudness;       // expected volume factor; < 0: silent
    bool noise;
};

class DoorBangTest : public DoorTest, public ::testing::WithParamInterface<Bang> {};

TEST_P(DoorBangTest, BangIntoFurnitureScalesWithSpeed) {
    const Bang& b = GetParam();
    game::DoorScript* door = MakeDoor({0, 0, 0}, 0.0f);
    auto* pusher = ash::GameObject::Create("Pusher");
    pusher->tag = b.pusher;
    auto* chair = MakeFurniture("Chair", {3, 0, 3}, 6.0f);
    Steps(1);
    ash::Collision touch;
    touch.gameObject = pusher;
    door->OnCollisionEnter(touch);
    door->velocity = b.speed;
    ash::Collision bang;
    bang.gameObject = chair->gameObject();
    door->OnCollisionEnter(bang);
    if (b.loudness < 0) {
        EXPECT_TRUE(hooks->sounds.empty());
        EXPECT_TRUE(hooks->noises.empty());
        return;
    }
    ASSERT_EQ(hooks->sounds.size(), 1u);
    EXPECT_EQ(hooks->sounds[0].bank, Bank::Door);
    EXPECT_EQ(hooks->sounds[0].entries, (std::vector<int>{5, 6}));
    EXPECT_NEAR(hooks->sounds[0].volume, b.loudness, 1e-5f);
    ASSERT_EQ(hooks->noises.size(), b.noise ? 1u : 0u);
    if (b.noise) {
        EXPECT_NEAR(hooks->noises[0].noisiness, b.loudness, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, DoorBangTest,
                         ::testing::Values(Bang{"AtThreshold", 150.0f, "human", -1.0f, false},
                                           Bang{"Backwards150", -150.0f, "human", -1.0f, false},
                                           Bang{"Half", 325.0f, "human", 0.5f, true},
                                           Bang{"HalfBackwards", -325.0f, "human", 0.5f, true},
                                           Bang{"Full", 500.0f, "human", 1.0f, true},
                                           Bang{"ZombiePushedIsNoNoise", 325.0f, "zombie", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Fling {
    const char* name;
    float impulse;  // N·s at the free edge
    bool bangs;
};

class DoorFlingTest : public DoorTest, public ::testing::WithParamInterface<Fling> {};

// A door swung into a cabinet standing in its way: a gentle push is silent, a fling bangs with
// the loudness of its speed and is charged to the human who swung it.
TEST_P(DoorFlingTest, SwungIntoACabinet) {
    game::DoorScript* door = MakeDoor({0, 0, 0}, 0.0f, 0.0f);
    MakeFurniture("Cabinet", {0.35f, 0, 0.9f}, 40.0f);
    auto* human = ash::GameObject::Create("Swinger");
    human->tag = "human";
    door->whoTouched = human;
    Steps(1);
    door->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, GetParam().impulse}, {1, 1, 0},
                                                              ash::ForceMode::Impulse);
    StepSeconds(1.5f);
    EXPECT_LT(door->joint->angle(), -20.0f) << "the leaf reached the cabinet";
    EXPECT_GT(door->joint->angle(), -90.0f) << "and was stopped by it";
    if (!GetParam().bangs) {
        EXPECT_TRUE(hooks->sounds.empty());
        EXPECT_TRUE(hooks->noises.empty());
        return;
    }
    ASSERT_EQ(hooks->sounds.size(), 1u);
    EXPECT_EQ(hooks->sounds[0].entries, (std::vector<int>{5, 6}));
    EXPECT_GT(hooks->sounds[0].volume, 0.1f);
    EXPECT_LT(hooks->sounds[0].volume, 1.0f);
    ASSERT_EQ(hooks->noises.size(), 1u);
    EXPECT_EQ(hooks->noises[0].source, "Door");
    EXPECT_FLOAT_EQ(hooks->noises[0].noisiness, hooks->sounds[0].volume);
}

INSTANTIATE_TEST_SUITE_P(Pushes, DoorFlingTest,
                         ::testing::Values(Fling{"Gentle", 10.0f, false}, Fling{"Flung", 40.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hinge speed the bang rule reads is the hinge's own, refreshed every frame.
TEST_F(DoorBangTest, VelocityFollowsTheHinge) {
    game::DoorScript* door = MakeDoor({0, 0, 0}, 0.0f, 0.0f);
    Steps(1);
    door->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, 20}, {1, 1, 0}, ash::ForceMode::Impulse);
    Steps(2);
    EXPECT_NEAR(door->velocity, door->joint->velocity(), 1e-3f);
    EXPECT_LT(door->velocity, -20.0f);
}

// Flung wide open past 118°, the door asks for one rebuild with its volume in the scene; pulled
// back shut, one more once it is under 118°; none while it rests.
TEST_F(DoorTest, WideOpenAsksForOneRebuildEachWay) {
    game::DoorScript* door = MakeDoor({0, 0, 0}, 0.0f, 0.0f);
    Steps(1);
    door->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, 80}, {1, 1, 0}, ash::ForceMode::Impulse);
    float widest = 0;
    for (int i = 0; i < 30 && hooks->rebakes.empty(); ++i) {
        Steps(1);
        widest = std::min(widest, door->joint->angle());
    }
    ASSERT_LT(widest, -118.0f);
    ASSERT_EQ(hooks->rebakes.size(), 1u);
    EXPECT_TRUE(hooks->rebakes[0].volumeOn);
    EXPECT_TRUE(door->doOnce);
    EXPECT_FALSE(door->NMVolume->enabled()) << "the volume is only in the rebuild that started then";
    door->joint->SetSpring({30.0f, 8.0f, 0.0f});
    door->joint->SetUseSpring(true);
    StepSeconds(4.0f);
    EXPECT_GT(door->joint->angle(), -118.0f);
    ASSERT_EQ(hooks->rebakes.size(), 2u);
    EXPECT_FALSE(hooks->rebakes[1].volumeOn);
    EXPECT_FALSE(door->doOnce);
    StepSeconds(2.0f);
    EXPECT_EQ(hooks->rebakes.size(), 2u);
}

TEST_F(DoorTest, LockBreakFreesTheDoorForGood) {
    game::DoorScript* door = MakeDoor({0, 0, 0}, 3.0f);
    Steps(1);
    EXPECT_EQ(door->joint->limits().max, 0.0f) << "a locked door starts held shut";
    door->lockStrength = 0.0f;  // the zombie's blows did this
    door->LockBreak();
    const ash::JointLimits& l = door->joint->limits();
    EXPECT_EQ(l.min, -120.0f);
    EXPECT_EQ(l.max, 120.0f);
    EXPECT_EQ(l.bounciness, 1.0f);
    EXPECT_EQ(door->joint->spring().spring, 0.0f);
    EXPECT_FLOAT_EQ(door->joint->spring().damper, 0.1f);
    ASSERT_EQ(hooks->sounds.size(), 1u);
    EXPECT_EQ(hooks->sounds[0].entries, std::vector<int>{3});
    EXPECT_EQ(hooks->puffs, 1);
    // A human walking through now just pushes it open: no locked-door sequence.
    ash::Rigidbody* walker = MakeWalker("Walker", "human", {0.5f, 0, -1.2f});
    float least = 0;
    for (int i = 0; i < 120; ++i) {
        Walk(walker, {0, 0, 1.5f}, ash::Time::fixedDeltaTime);
        least = std::min(least, door->joint->angle());
    }
    EXPECT_FALSE(door->doorTouched);
    EXPECT_TRUE(hooks->noises.empty());
    EXPECT_LT(least, -45.0f);
}

TEST_F(DoorTest, HitThudsAndRaisesDust) {
    game::DoorScript* door = MakeDoor({0, 0, 0}, 0.0f);
    door->DoorHit();
    ASSERT_EQ(hooks->sounds.size(), 1u);
    EXPECT_EQ(hooks->sounds[0].entries, std::vector<int>{2});
    EXPECT_FLOAT_EQ(hooks->sounds[0].volume, 1.0f);
    EXPECT_EQ(hooks->puffs, 1);
}

TEST_F(DoorTest, RealPosIsWhereTheDoorStood) {
    game::DoorScript* door = MakeDoor({2, 0, -3}, 0.0f);
    EXPECT_EQ(door->realPos, (Vector3{2, 0, -3}));
}

}  // namespace
}  // namespace worldtest
