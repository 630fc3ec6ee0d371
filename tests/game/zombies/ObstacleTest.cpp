#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/HingeJoint.h"
#include "game/world/DoorScript.h"
#include "game/world/FurnitureScript.h"
#include "game/world/WorldHooks.h"
#include "game/world/WorldInstall.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

using ash::Vector3;
using Bank = game::WorldHooks::Bank;
using State = game::ZombieScript::State;
using zombietest::kWallLayer;
using zombietest::kWallMask;

// Counts the feedback of blows: thuds (door clip 2), broken locks (door clip 3), furniture
// knocks, dust puffs. Navigation rebuilds are not needed here.
class BlowHooks : public game::WorldHooks {
public:
    int doorThuds = 0, lockBreaks = 0, furnitureKnocks = 0, puffs = 0;
    void RandomizeSfx(float, Bank bank, const std::vector<int>& entries) override {
        if (bank == Bank::Furniture) ++furnitureKnocks;
        else if (entries == std::vector<int>{2}) ++doorThuds;
        else if (entries == std::vector<int>{3}) ++lockBreaks;
    }
    void DustPuff(const Vector3&, const ash::Quaternion&, float) override { ++puffs; }
    void CheckRebake() override {}
    void AddNoiseObjectToList(ash::GameObject*, float) override {}
};

// Doors and furniture stand on the wall layer, as in the levels, where one layer holds walls,
// doors and furniture: they block sight and the zombies' obstacle probe sees them.
class ObstacleTest : public zombietest::ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        game::InstallWorld();
        game::WorldHooks::Install(hooks);
        Floor();
    }
    void TearDown() override {
        game::WorldHooks::Install(nullptr);
        ZombieTest::TearDown();
    }

    // A door leaf like the content's: hinged at `hinge` about the vertical, its panel reaching 1 m
    // along +x, 15 kg, no gravity, a spring that pulls it shut.
    game::DoorScript* Door(const Vector3& hinge, float lockStrength, float doorStrength = 8.0f) {
        ash::GameObject* leaf = ash::GameObject::Create("Leaf");
        leaf->SetActive(false);
        leaf->tag = "door";
        leaf->layer = kWallLayer;
        leaf->transform()->SetPosition(hinge);
        ash::GameObject* panel = ash::GameObject::Create("Panel", leaf->transform());
        panel->tag = "door";
        panel->layer = kWallLayer;
        panel->transform()->SetLocalPosition({0.5f, 1.03f, 0.0f});
        panel->AddComponent<ash::BoxCollider>()->SetSize({0.96f, 2.0f, 0.08f});
        auto* rb = leaf->AddComponent<ash::Rigidbody>();
        rb->SetMass(15.0f);
        rb->SetUseGravity(false);
        auto* j = leaf->AddComponent<ash::HingeJoint>();
        j->SetLimits({-120.0f, 120.0f, 0.2f});
        j->SetUseLimits(true);
        j->SetSpring({12.0f, 4.0f, 0.0f});
        j->SetUseSpring(true);
        auto* d = leaf->AddComponent<game::DoorScript>();
        d->lockStrength = lockStrength;
        d->doorStrength = doorStrength;
        leaf->SetActive(true);
        return d;
    }
    // A wall along x at `z` with a 1 m doorway from x = 0 to 1, from x = -5 to 6.
    void WallWithDoorway(float z) {
        Wall({-2.5f, 1.25f, z}, {5.0f, 2.5f, 0.2f});
        Wall({3.5f, 1.25f, z}, {5.0f, 2.5f, 0.2f});
    }
    // A box of furniture standing on the floor at `at`, `size` metres.
    game::FurnitureScript* Furniture(const char* name, const Vector3& at, float mass, float strength,
                                     const Vector3& size = {0.6f, 0.8f, 0.6f}) {
        ash::GameObject* g = ash::GameObject::Create(name);
        g->SetActive(false);
        g->tag = "furniture";
        g->layer = kWallLayer;
        g->transform()->SetPosition(at);
        auto* box = g->AddComponent<ash::BoxCollider>();
        box->SetSize(size);
        box->SetCenter({0.0f, size.y / 2.0f, 0.0f});
        g->AddComponent<ash::Rigidbody>()->SetMass(mass);
        auto* f = g->AddComponent<game::FurnitureScript>();
        f->furStrength = strength;
        g->SetActive(true);
        return f;
    }
    game::ZombieScript* Breaker(const Vector3& at, float yaw = 0.0f) {
        zombietest::ZombieSetup s;
        s.yaw = yaw;
        game::ZombieScript* z = Zombie(at, s);
        z->attackStrength = 1.0f;
        z->destroyableObstacleMask = kWallMask;
        return z;
    }
    // Steps frames until `done`, watching whether the zombie ever entered obstacleBreak.
    template <class F>
    bool RunWatching(game::ZombieScript* z, F done, float seconds, bool& broke) {
        return RunUntil([&] {
            broke = broke || z->state == State::obstacleBreak;
            return done();
        }, seconds);
    }

    std::shared_ptr<BlowHooks> hooks = std::make_shared<BlowHooks>();
};

// A zombie running after a human who slipped through a locked door: it hits the lock (strength
// 3, its own strength 1, so 1 to 2 off per blow) until the lock gives way, and walks through.
class LockedDoorChaseTest : public ObstacleTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(LockedDoorChaseTest, TwoOrThreeBlowsBreakTheLockAndTheZombieWalksThrough) {
    WallWithDoorway(2.0f);
    BakeNavMesh();  // the leaf is a moving part: the doorway stays walkable
    game::DoorScript* door = Door({0.0f, 0.0f, 2.0f}, 3.0f);
    game::ZombieScript* z = Breaker({0.5f, 0.0f, -2.0f});
    ash::Random::InitState(GetParam());
    Frames(2);
    z->ChaseRunTo({0.5f, 0.0f, 4.5f});
    ASSERT_TRUE(RunUntil([&] { return z->state == State::obstacleBreak; }, 5.0f));
    EXPECT_EQ(z->obstacle.Get(), door->gameObject());
    EXPECT_LT(z->transform()->position().z, 2.0f);
    EXPECT_FALSE(z->anim->GetBool("isRunning"));

    // Every blow lands at the swing's impact event and takes 1 to 2 off the lock.
    std::vector<float> locks{door->lockStrength};
    int thudsBefore = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (door->lockStrength != locks.back()) locks.push_back(door->lockStrength);
        if (hooks->lockBreaks == 0) thudsBefore = hooks->doorThuds;
        return hooks->lockBreaks > 0;
    }, 6.0f));
    const int blows = static_cast<int>(locks.size()) - 1;
    EXPECT_GE(blows, 2);
    EXPECT_LE(blows, 3);
    for (size_t i = 1; i < locks.size(); ++i) {
        EXPECT_GE(locks[i - 1] - locks[i], 1.0f - 1e-4f);
        EXPECT_LE(locks[i - 1] - locks[i], 2.0f + 1e-4f);
    }
    EXPECT_EQ(thudsBefore, blows - 1) << "a thud for every blow but the last";
    // It hit the leaf, facing its middle rather than the hinge at the doorway's edge.
    Vector3 toMiddle = Vector3{0.5f, 0.0f, 2.0f} - z->transform()->position();
    toMiddle.y = 0.0f;
    EXPECT_LT(Vector3::Angle(z->transform()->forward(), toMiddle), 10.0f);
    EXPECT_EQ(hooks->lockBreaks, 1);
    EXPECT_EQ(hooks->puffs, blows);
    EXPECT_LE(door->lockStrength, 0.0f);
    EXPECT_EQ(z->state, State::idle);
    EXPECT_TRUE(z->justBrokeTheDoor);
    // The lock no longer holds the leaf: it swings both ways.
    ash::JointLimits l = door->joint->limits();
    EXPECT_EQ(l.min, -120.0f);
    EXPECT_EQ(l.max, 120.0f);

    // It finishes the swing, then walks on through the doorway.
    ASSERT_TRUE(RunUntil([&] { return z->state != State::idle; }, 2.0f));
    EXPECT_TRUE(z->state == State::rotate || z->state == State::checkPos) << game::ToName(z->state);
    EXPECT_FALSE(z->obstacle);
    EXPECT_TRUE(RunUntil([&] { return z->transform()->position().z > 2.6f; }, 8.0f))
        << "stuck at z " << z->transform()->position().z << " in " << game::ToName(z->state);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LockedDoorChaseTest, ::testing::Values(1u, 7u, 23u));

// The pause after a broken lock: 5 s without attacking another lock, then the flag clears.
TEST_F(ObstacleTest, NoOtherLockIsAttackedForFiveSecondsAfterOneBroke) {
    game::DoorScript* door = Door({-0.5f, 0.0f, 0.55f}, 0.5f);
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.0f});
    Frames(1);
    z->state = State::chase;
    z->memoryOftargetToChase = 3;
    z->obstacle = door->gameObject();
    z->StartObstacleBreak();
    z->AttackAnimationHit("right");
    Frames(1);
    ASSERT_LE(door->lockStrength, 0.0f);
    ASSERT_TRUE(z->justBrokeTheDoor);
    const double broke = ash::Time::time;
    ASSERT_TRUE(RunUntil([&] { return !z->justBrokeTheDoor; }, 6.0f));
    EXPECT_NEAR(ash::Time::time - broke, 5.0, 0.05);
}

// After the lock broke the same chase goes on; a second locked door is not attacked as a lock,
// but a zombie stuck against it starts hitting it through the stuck count.
TEST_F(ObstacleTest, JustAfterALockBreakOnlyTheStuckCountStartsHitting) {
    game::DoorScript* door = Door({-0.5f, 0.0f, 0.55f}, 3.0f);
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.0f});
    Frames(1);
    z->state = State::chase;
    z->memoryOftargetToChase = 2;
    z->justBrokeTheDoor = true;
    int steps = 0;
    while (z->state != State::obstacleBreak && steps < 10) {
        z->CheckObstaclesFOV();
        ++steps;
    }
    EXPECT_EQ(steps, 6) << "the first step meets the door, the fifth after it starts the hitting";
    // Without the flag, the lock is attacked at the first step.
    z->state = State::chase;
    z->justBrokeTheDoor = false;
    z->obstacle = nullptr;
    z->CheckObstaclesFOV();
    EXPECT_EQ(z->state, State::obstacleBreak);
    EXPECT_EQ(z->obstacle.Get(), door->gameObject());
    // Nor while the chased human was seen in the latest scan (it is visibly behind the door).
    z->state = State::checkPos;
    z->memoryOftargetToChase = 4;
    z->obstacle = nullptr;
    z->CheckObstaclesFOV();
    EXPECT_EQ(z->state, State::checkPos);
}

// The stuck count: steps of the scan loop in front of the same obstacle while the zombie creeps
// `creep` metres per step; it starts hitting on the fifth step after it first faced the obstacle
// unless it gets more than 0.25 m from its remembered spot.
struct Stuck {
    const char* name;
    State state;
    float creep;  // metres per step, toward the obstacle
    int startsAt;  // the step that starts the hitting, 0 for never (within 20)
};

class StuckCountTest : public ObstacleTest, public ::testing::WithParamInterface<Stuck> {};

TEST_P(StuckCountTest, StartsHittingAfterFiveStepsWithoutProgress) {
    const Stuck& p = GetParam();
    // A heavy cabinet 2 m ahead; the zombie starts 0.7 m in front of it and creeps at it.
    game::FurnitureScript* cabinet = Furniture("Cabinet", {0.0f, 0.0f, 2.0f}, 60.0f, 10.0f);
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.7f});
    Frames(1);
    z->state = p.state;
    int startedAt = 0;
    for (int step = 1; step <= 20 && startedAt == 0; ++step) {
        z->CheckObstaclesFOV();
        if (z->state == State::obstacleBreak) startedAt = step;
        ash::Transform* t = z->transform();
        // Back to the start when the creep would reach the cabinet: the count cares only for
        // the distance from the remembered spot.
        Vector3 next = t->position() + Vector3{0.0f, 0.0f, p.creep};
        if (next.z > 1.3f) next.z = 0.7f;
        t->SetPosition(next);
    }
    EXPECT_EQ(startedAt, p.startsAt);
    if (p.startsAt) {
        EXPECT_EQ(z->obstacle.Get(), cabinet->gameObject());
        EXPECT_EQ(z->obstacleTimer, 0);
        EXPECT_TRUE(z->agentIsStopped);
        EXPECT_FLOAT_EQ(z->anim->speed, 0.5f) << "the first swing plays at half speed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StuckCountTest,
    ::testing::Values(Stuck{"StandingStillWhilePatrolling", State::patrol, 0.0f, 6},
                      Stuck{"CreepingWhileWalkingToEat", State::walkingToEat, 0.04f, 6},
                      Stuck{"StandingStillWhileChasing", State::chase, 0.0f, 6},
                      Stuck{"SlowedButAdvancing", State::patrol, 0.1f, 0},
                      Stuck{"Advancing", State::checkPos, 0.3f, 0}),
    [](const ::testing::TestParamInfo<Stuck>& i) { return std::string(i.param.name); });

TEST_F(ObstacleTest, AnotherObstacleInFrontStartsTheCountAgain) {
    game::FurnitureScript* a = Furniture("Chair", {0.0f, 0.0f, 0.7f}, 60.0f, 10.0f);
    Furniture("Table", {3.0f, 0.0f, 0.7f}, 60.0f, 10.0f);
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.0f});
    Frames(1);
    z->state = State::patrol;
    for (int i = 0; i < 4; ++i) z->CheckObstaclesFOV();
    EXPECT_EQ(z->obstacleTimer, 3);
    // Turned to the table: a new obstacle, the count starts over.
    z->transform()->SetPosition({3.0f, 0.0f, 0.0f});
    z->CheckObstaclesFOV();
    EXPECT_EQ(z->obstacleTimer, 0);
    EXPECT_NE(z->obstacle.Get(), a->gameObject());
    for (int i = 0; i < 4; ++i) z->CheckObstaclesFOV();
    EXPECT_EQ(z->state, State::patrol);
    z->CheckObstaclesFOV();
    EXPECT_EQ(z->state, State::obstacleBreak);
}

// Each blow pushes the obstacle along the flat direction from the zombie to it: furniture at
// 12 / its mass, a door at 3.
struct Push {
    const char* name;
    bool door;
    float lock;      // lock strength of the door
    float mass;      // of the furniture
    float strength;  // of the furniture or the unlocked door
    float speed;     // expected speed right after the blow, 0 for no push
};

class PushTest : public ObstacleTest, public ::testing::WithParamInterface<Push> {};

TEST_P(PushTest, ABlowSetsTheObstaclesVelocity) {
    const Push& p = GetParam();
    // The obstacle ahead and to the right of the zombie, at 45°.
    ash::GameObject* target;
    if (p.door)
        target = Door({0.8f, 0.0f, 0.8f}, p.lock, p.strength)->gameObject();
    else
        target = Furniture("Chair", {0.8f, 0.0f, 0.8f}, p.mass, p.strength)->gameObject();
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.0f}, 45.0f);
    Frames(1);
    auto* body = target->GetComponent<ash::Rigidbody>();
    body->SetVelocity(Vector3::zero());
    z->state = State::patrol;
    z->obstacle = target;
    z->StartObstacleBreak();
    Frames(1);  // the first swing starts
    ASSERT_TRUE(z->animHit.empty());
    body->SetVelocity(Vector3::zero());
    z->AttackAnimationHit("right");
    EXPECT_FLOAT_EQ(z->anim->speed, 1.0f) << "the impact restores the swing's pace";
    Frames(1);
    const Vector3 v = body->velocity();
    const float r = std::sqrt(0.5f);
    EXPECT_NEAR(v.x, p.speed * r, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, p.speed * r, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PushTest,
    ::testing::Values(Push{"LightChair", false, 0.0f, 2.0f, 10.0f, 6.0f},
                      Push{"HeavyCabinet", false, 0.0f, 40.0f, 10.0f, 0.3f},
                      Push{"UnlockedDoor", true, 0.0f, 0.0f, 8.0f, 3.0f},
                      Push{"LockThatBreaks", true, 0.5f, 0.0f, 8.0f, 3.0f},
                      Push{"LockThatHolds", true, 10.0f, 0.0f, 8.0f, 0.0f}),
    [](const ::testing::TestParamInfo<Push>& i) { return std::string(i.param.name); });

// Blows wear the obstacle down; at 0 the game manager removes it and the zombie goes back to
// what it was doing once the last swing is over.
TEST_F(ObstacleTest, ABrokenPieceIsRemovedAndThePatrolGoesOn) {
    BakeNavMesh();
    // Placed after the bake, so the route runs straight through it, as after a shove.
    game::FurnitureScript* cabinet = Furniture("CabinetSmall", {0.0f, 0.0f, 1.5f}, 400.0f, 2.5f, {1.2f, 1.0f, 0.6f});
    zombietest::ZombieSetup s;
    s.stayIdle = false;
    s.waypoints = {{0.0f, 0.0f, 4.0f}};
    game::ZombieScript* z = Zombie({0.0f, 0.0f, -1.0f}, s);
    z->attackStrength = 1.0f;
    z->destroyableObstacleMask = kWallMask;
    ash::GameObject* piece = cabinet->gameObject();
    ASSERT_TRUE(RunUntil([&] { return z->state == State::obstacleBreak; }, 12.0f));
    EXPECT_EQ(z->obstacle.Get(), piece);
    ash::Ref<ash::GameObject> ref = piece;
    ASSERT_TRUE(RunUntil([&] { return !ref; }, 8.0f));
    ASSERT_FALSE(world->broken.empty());
    EXPECT_EQ(world->broken.back(), "CabinetSmall");
    EXPECT_GE(hooks->furnitureKnocks, 1) << "a knock for every blow but the last";
    EXPECT_EQ(z->state, State::idle);
    // The patrol resumes through the gap and reaches the waypoint.
    EXPECT_TRUE(RunUntil([&] { return z->transform()->position().z > 3.6f; }, 12.0f))
        << game::ToName(z->state) << " at z " << z->transform()->position().z;
}

// The hitting stops after the current swing when the zombie is pushed away or the obstacle was
// shoved from where it stood; a vanished obstacle stops it at once.
TEST_F(ObstacleTest, ShovedGoneOrOutOfReachEndsTheHitting) {
    game::FurnitureScript* chair = Furniture("Chair", {0.0f, 0.0f, 0.7f}, 60.0f, 50.0f);
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.0f});
    Frames(1);
    z->state = State::patrol;
    z->obstacle = chair->gameObject();
    z->StartObstacleBreak();
    Frames(1);
    ASSERT_TRUE(z->animHit.empty());  // swinging
    chair->transform()->SetPosition({0.0f, 0.0f, 0.95f});
    Frames(3);
    EXPECT_EQ(z->state, State::obstacleBreak) << "the swing under way is finished first";
    ASSERT_TRUE(RunUntil([&] { return z->state != State::obstacleBreak; }, 3.0f));
    EXPECT_EQ(z->state, State::idle);
    EXPECT_FALSE(z->obstacle);

    // Out of reach: farther than 1.7 from the obstacle.
    chair->transform()->SetPosition({0.0f, 0.0f, 0.7f});
    Frames(1);
    z->state = State::patrol;
    z->obstacle = chair->gameObject();
    z->StartObstacleBreak();
    z->transform()->SetPosition({0.0f, 0.0f, -1.2f});
    Frames(1);
    EXPECT_EQ(z->state, State::idle);

    // Destroyed by someone else mid-swing.
    z->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    Seconds(1.5f);
    z->state = State::patrol;
    z->obstacle = chair->gameObject();
    z->StartObstacleBreak();
    Frames(2);
    ASSERT_EQ(z->state, State::obstacleBreak);
    ash::Destroy(chair->gameObject());
    Frames(2);
    EXPECT_EQ(z->state, State::idle);
}

// A zombie whose way is clear never starts hitting: it patrols along a corridor with a table and
// a locked door beside its route, and a checking zombie walks past the same door.
TEST_F(ObstacleTest, NothingInTheWayNeverStartsTheHitting) {
    Wall({0.0f, 1.25f, 1.6f}, {12.0f, 2.5f, 0.2f});
    Wall({0.0f, 1.25f, -1.6f}, {12.0f, 2.5f, 0.2f});
    BakeNavMesh();
    Door({-0.5f, 0.0f, 1.45f}, 3.0f);  // a locked door in the wall beside the route
    Furniture("Table", {2.5f, 0.0f, -1.0f}, 25.0f, 5.0f, {1.2f, 0.8f, 0.6f});
    zombietest::ZombieSetup s;
    s.stayIdle = false;
    s.yaw = 90.0f;
    s.waypoints = {{-4.5f, 0.0f, 0.6f}, {4.5f, 0.0f, 0.6f}};
    game::ZombieScript* patroller = Zombie({-4.5f, 0.0f, 0.6f}, s);
    patroller->destroyableObstacleMask = kWallMask;
    patroller->attackStrength = 1.0f;
    patroller->speed = 2.0f;
    bool broke = false;
    // There and back: the first waypoint is where it stands.
    ASSERT_TRUE(RunWatching(patroller, [&] { return patroller->waypointNum == 1; }, 5.0f, broke));
    // 9 m legs at the prefab's shamble (0.8 m/s for speed 2) after a wait of up to 3.5 s.
    ASSERT_TRUE(RunWatching(patroller, [&] { return patroller->waypointNum == 0; }, 20.0f, broke));
    ASSERT_TRUE(RunWatching(patroller, [&] { return patroller->waypointNum == 1; }, 20.0f, broke));
    EXPECT_FALSE(broke);

    game::ZombieScript* checker = Breaker({-4.5f, 0.0f, 0.6f}, 90.0f);
    patroller->gameObject()->SetActive(false);
    checker->CheckPosWalkTo({4.5f, 0.0f, 0.6f});
    ASSERT_TRUE(RunWatching(checker, [&] { return checker->transform()->position().x > 4.0f; }, 12.0f, broke));
    EXPECT_FALSE(broke);
}

// A knock-down mid-swing cuts the swing short before its "animDone": the next obstacle is
// still hit.
TEST_F(ObstacleTest, ASwingCutShortDoesNotBlockTheNextHitting) {
    game::FurnitureScript* chair = Furniture("Chair", {0.0f, 0.0f, 0.7f}, 60.0f, 50.0f);
    game::ZombieScript* z = Breaker({0.0f, 0.0f, 0.0f});
    Frames(1);
    z->animHit.clear();  // as left by a swing that never finished
    z->state = State::patrol;
    z->obstacle = chair->gameObject();
    z->StartObstacleBreak();
    const float before = chair->furStrength;
    ASSERT_TRUE(RunUntil([&] { return chair->furStrength < before; }, 3.0f));
    EXPECT_EQ(z->state, State::obstacleBreak);
}

}  // namespace
