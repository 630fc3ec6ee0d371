/*
 * Drives navigation agents across a flat floor and checks where the physics bodies end up, not
 * just what the path says. Each test places its walls, builds the mesh, creates characters and
 * sets destinations, in that order, because the mesh is made from the colliders present at the
 * build. Simulated time then runs in frames or seconds while position, remaining distance and path
 * state are sampled. The door and volume cases separate what blocks the path from what blocks the
 * body.
 */
#include <algorithm>

#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/NavScene.h"

namespace navtest {
namespace {

class AgentTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        // Centred on the origin, so it spans −10 to 10 in x and z. The mesh is left to the tests,
        // which add their walls first.
        Floor(20, 20);
    }
};

TEST_F(AgentTest, WalksToItsDestinationAtItsSpeedAndStopsWithinStoppingDistance) {
    Build();
    ash::NavMeshAgent* a = Character({-5, 0, 0}, 2.0f);
    a->stoppingDistance = 0.5f;
    Frames(5);
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    Seconds(1.0f);  // up to speed
    Vector3 p0 = a->transform()->position();
    // At 2 m/s the agent is near x = 1 when this ends, well short of its stop around x = 4.5, so
    // the average contains no braking.
    Seconds(2.0f);
    Vector3 p1 = a->transform()->position();
    EXPECT_NEAR(Flat(p0, p1) / 2.0f, 2.0f, 0.15f);
    Seconds(4.0f);
    const Vector3 end = a->transform()->position();
    EXPECT_LE(Flat(end, {5, 0, 0}), 0.5f + 0.05f);
    EXPECT_GE(Flat(end, {5, 0, 0}), 0.5f - 0.2f);
    EXPECT_NEAR(end.z, 0.0f, 0.05f);
    Seconds(1.0f);
    EXPECT_LT(Flat(end, a->transform()->position()), 0.02f) << "it stays stopped";
}

TEST_F(AgentTest, SteersForTheNextCornerWithAFallingRemainingDistance) {
    Wall(0, -2, 0.2f, 12);  // from z = −8 to z = 4: the way round is by its north end
    Build();
    ash::NavMeshAgent* a = Character({-3, 0, 0}, 2.0f);
    Frames(2);
    ASSERT_TRUE(a->SetDestination({3, 0, 0}));
    const ash::NavMeshPath& path = a->path();
    ASSERT_GE(path.corners.size(), 3u);
    // Corner 0 is the start, so corner 1 is the first turn.
    EXPECT_EQ(a->steeringTarget(), path.corners[1]);
    EXPECT_GT(path.corners[1].z, 4.0f);
    EXPECT_NEAR(a->remainingDistance(), path.Length(), 0.05f);

    float last = a->remainingDistance();
    bool passedFirstTurn = false;
    // At most 10 s for a route of roughly 11 m at 2 m/s. The loop must end by arrival: an agent
    // that halted more than 0.05 m short would fail the falling-distance check on the next step.
    for (int i = 0; i < 40 && a->remainingDistance() > 0.05f; ++i) {
        Seconds(0.25f);
        EXPECT_LT(a->remainingDistance(), last) << "at step " << i;
        last = a->remainingDistance();
        if (a->steeringTarget() != a->path().corners[1]) passedFirstTurn = true;
    }
    EXPECT_TRUE(passedFirstTurn);
    EXPECT_LT(Flat(a->transform()->position(), {3, 0, 0}), 0.1f);
    EXPECT_LT(a->transform()->position().x, 3.1f);
}

// Walking along +x from a start facing +z: with updateRotation it turns to face its way, without
// it (as the game runs its characters) the rotation is left to the game.
TEST_F(AgentTest, TurnsToItsWayOnlyWithUpdateRotation) {
    Build();
    for (bool turn : {true, false}) {
        // Both agents share the scene, so they get lanes 4 m apart and the first does not disturb
        // the second.
        ash::NavMeshAgent* a = Character({-5, 0, turn ? 2.0f : -2.0f}, 2.0f);
        a->updateRotation = turn;
        a->angularSpeed = 360.0f;
        Frames(2);
        ASSERT_TRUE(a->SetDestination({5, 0, a->transform()->position().z}));
        Seconds(1.0f);
        const Vector3 f = a->transform()->forward();
        EXPECT_GT(turn ? f.x : f.z, 0.99f) << (turn ? "turned" : "left as it was");
    }
}

TEST_F(AgentTest, FreezesWhileStoppedAndGoesOnAfterwards) {
    Build();
    ash::NavMeshAgent* a = Character({-5, 0, 0}, 2.0f);
    Frames(2);
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    Seconds(1.0f);
    a->isStopped = true;
    // Lets the agent lose its speed before the reference position is taken.
    Seconds(0.1f);
    const Vector3 held = a->transform()->position();
    Seconds(1.0f);
    EXPECT_LT(Flat(held, a->transform()->position()), 0.02f);
    EXPECT_TRUE(a->hasPath());
    a->isStopped = false;
    Seconds(6.0f);
    EXPECT_LT(Flat(a->transform()->position(), {5, 0, 0}), 0.1f);
}

TEST_F(AgentTest, TwoAgentsDoNotWalkThroughEachOther) {
    Build();
    ash::NavMeshAgent* a = Character({-3, 0, 0}, 2.0f);
    ash::NavMeshAgent* b = Character({3, 0, 0.05f}, 2.0f);
    Frames(2);
    ASSERT_TRUE(a->SetDestination({3, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-3, 0, 0}));
    float closest = 100.0f;
    for (int i = 0; i < 300; ++i) {
        // Sampled every frame so that a brief overlap is not missed.
        Frames(1);
        closest = std::min(closest, Flat(a->transform()->position(), b->transform()->position()));
    }
    // Two radii of 0.3 m, less 0.05 m of tolerance.
    EXPECT_GE(closest, 0.6f - 0.05f);
}

struct DoorCase {
    const char* name;
    float minAngle, maxAngle;
    bool getsThrough;
};

class DoorTest : public AgentTest, public ::testing::WithParamInterface<DoorCase> {};

// A wall at x = 0 with a 1 m doorway and a door leaf in it. The path runs through the doorway
// (doors are not obstacles); whether the character gets through is the door's business.
TEST_P(DoorTest, CharacterGetsThroughOnlyADoorThatTurns) {
    const DoorCase& c = GetParam();
    // The two walls cover z from −10 to −0.5 and from 0.5 to 10, the floor's full depth, so the
    // doorway is the only way across.
    Wall(0, -5.25f, 0.2f, 9.5f);
    Wall(0, 5.25f, 0.2f, 9.5f);
    auto* door = Box("door", 0, 0, 0.1f, 1.0f, 2.2f);
    auto* rb = door->AddComponent<ash::Rigidbody>();
    rb->SetMass(20.0f);
    auto* hinge = door->AddComponent<ash::HingeJoint>();
    // Half the leaf's 1 m width from its centre, which puts the upright axis on one edge.
    hinge->SetAnchor({0, 0, -0.5f});
    hinge->SetAxis({0, 1, 0});
    hinge->SetUseLimits(true);
    ash::JointLimits limits;
    limits.min = c.minAngle;
    limits.max = c.maxAngle;
    hinge->SetLimits(limits);
    Build();
    ash::NavMeshAgent* a = Character({-3, 0, 0}, 2.0f);
    Frames(2);
    ASSERT_TRUE(a->SetDestination({3, 0, 0}));
    EXPECT_EQ(a->pathStatus(), ash::NavMeshPathStatus::PathComplete);
    Seconds(6.0f);
    const float x = a->transform()->position().x;
    if (c.getsThrough) {
        EXPECT_GT(x, 2.0f);
    } else {
        // The leaf's near face is at x = −0.05 and the capsule's radius is 0.3, so a character
        // pressed against it has its centre near −0.35.
        EXPECT_LT(x, -0.3f);
        EXPECT_GT(x, -0.6f) << "it presses against the door";
        EXPECT_LT(std::fabs(hinge->angle()), 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorTest,
                         ::testing::Values(DoorCase{"heldShut", 0, 0, false}, DoorCase{"swinging", -100, 100, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentTest, PlansAgainWhenTheMeshChanges) {
    Wall(0, -5.25f, 0.2f, 9.5f);
    Wall(0, 5.25f, 0.2f, 9.5f);
    auto* g = ash::GameObject::Create("BodyVolume");
    g->transform()->SetPosition({0, 0.2f, 0});
    auto* volume = g->AddComponent<ash::NavMeshModifierVolume>();
    // Reaches z = ±0.6, wider than the 1 m doorway, so no gap is left beside it.
    volume->size = {0.8f, 0.4f, 1.2f};
    volume->SetEnabled(false);
    Build();
    ash::NavMeshAgent* a = Character({-3, 0, 0}, 2.0f);
    Frames(2);
    ASSERT_TRUE(a->SetDestination({3, 0, 0}));
    ASSERT_EQ(a->pathStatus(), ash::NavMeshPathStatus::PathComplete);
    volume->SetEnabled(true);
    Update();
    // No new SetDestination: the agent has to notice the changed mesh during these frames.
    Frames(2);
    EXPECT_EQ(a->pathStatus(), ash::NavMeshPathStatus::PathPartial);
    Seconds(4.0f);
    // The volume has no collider, so only the new path keeps the agent on this side; 4 s at 2 m/s
    // would otherwise take it to x = 3.
    EXPECT_LT(a->transform()->position().x, 0.0f);
}

}  // namespace
}  // namespace navtest
