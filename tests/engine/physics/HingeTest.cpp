#include <cmath>

#include "tests/engine/physics/PhysicsTest.h"

namespace ashtest {
namespace {

using ash::Vector3;

class HingeTest : public PhysicsTest {
protected:
    // A door hinged at the origin with limits ±120, pushed at its free edge (x = 1) along +z.
    ash::HingeJoint* PushedDoor(float pushZ) {
        auto* j = Door({0, 0, 0}, -120.0f, 120.0f);
        auto* rb = j->GetComponent<ash::Rigidbody>();
        rb->AddForceAtPosition({0, 0, pushZ}, {1.0f, 1.0f, 0}, ash::ForceMode::Impulse);
        return j;
    }
};

struct Push {
    const char* name;
    float impulse;  // N·s along z at the free edge
    float sign;     // expected sign of the angle
};

class HingePushTest : public HingeTest, public ::testing::WithParamInterface<Push> {};

// With the axis up (+y) and the leaf along +x, a push along +z turns the leaf by a negative angle
// about +y (the right-hand rule takes +x towards -z for a positive turn).
TEST_P(HingePushTest, DoorSwingsAndReportsSignedAngleAndVelocity) {
    auto* j = PushedDoor(GetParam().impulse);
    Steps(1);
    const float sign = GetParam().sign;
    EXPECT_GT(j->velocity() * sign, 20.0f);
    Steps(9);
    float angle = j->angle();
    EXPECT_GT(angle * sign, 5.0f);
    // The reported angle is the leaf's actual turn about the axis.
    Vector3 edge = j->transform()->TransformPoint({1.0f, 0, 0}) - j->transform()->position();
    float actual = Vector3::SignedAngle({1, 0, 0}, {edge.x, 0, edge.z}, {0, 1, 0});
    EXPECT_NEAR(angle, actual, 0.5f);
    // The velocity is the rate of change of the angle.
    float before = j->angle();
    float rate = j->velocity();
    Steps(1);
    EXPECT_NEAR((j->angle() - before) / 0.02f, rate, std::fabs(rate) * 0.1f + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Directions, HingePushTest,
                         ::testing::Values(Push{"Forward", 20.0f, -1.0f}, Push{"Backward", -20.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HingeTest, DoorStopsAtItsLimit) {
    auto* j = PushedDoor(60.0f);
    float extreme = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        extreme = std::min(extreme, j->angle());
    }
    EXPECT_GT(extreme, -125.0f);
    EXPECT_LT(extreme, -110.0f);
}

struct Bounce {
    const char* name;
    float bounciness;
    bool comesBack;
};

class HingeBounceTest : public HingeTest, public ::testing::WithParamInterface<Bounce> {};

TEST_P(HingeBounceTest, DoorBouncesOffItsLimitAsBouncy) {
    auto* j = Door({0, 0, 0}, -120.0f, 120.0f);
    j->SetLimits({-120.0f, 120.0f, GetParam().bounciness});
    auto* rb = j->GetComponent<ash::Rigidbody>();
    rb->SetAngularDrag(0.0f);
    rb->AddForceAtPosition({0, 0, -20.0f}, {1.0f, 1.0f, 0}, ash::ForceMode::Impulse);  // towards +120 at 172°/s
    float fastestBack = 0;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        fastestBack = std::min(fastestBack, j->velocity());
        EXPECT_LE(j->angle(), 120.5f);
    }
    if (GetParam().comesBack) {
        EXPECT_LT(fastestBack, -150.0f);  // back at nearly its full speed
        EXPECT_LT(j->angle(), 110.0f);
    } else {
        EXPECT_GT(fastestBack, -20.0f);
        EXPECT_GT(j->angle(), 115.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, HingeBounceTest,
                         ::testing::Values(Bounce{"Elastic", 1.0f, true}, Bounce{"Dead", 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HingeTest, SpringBringsTheDoorBack) {
    auto* j = PushedDoor(30.0f);
    j->SetSpring({40.0f, 8.0f, 0.0f});
    j->SetUseSpring(true);
    float extreme = 0;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        extreme = std::min(extreme, j->angle());
    }
    EXPECT_LT(extreme, -20.0f);
    Steps(400);
    EXPECT_NEAR(j->angle(), 0.0f, 1.0f);
    EXPECT_NEAR(j->velocity(), 0.0f, 1.0f);
    // A target elsewhere holds the door there.
    j->SetSpring({40.0f, 8.0f, 45.0f});
    Steps(400);
    EXPECT_NEAR(j->angle(), 45.0f, 2.0f);
}

TEST_F(HingeTest, ChangingTheLimitsWhileMovingTakesEffectAtOnce) {
    auto* j = PushedDoor(40.0f);
    Steps(10);
    ASSERT_LT(j->angle(), -30.0f);
    ASSERT_LT(j->velocity(), -50.0f);
    // Shut: both limits to 0 while it swings open.
    j->SetLimits({0.0f, 0.0f, 0.0f});
    Steps(8);
    EXPECT_GT(j->angle(), -3.0f);
    Steps(20);
    EXPECT_NEAR(j->angle(), 0.0f, 1.0f);
    EXPECT_NEAR(j->velocity(), 0.0f, 5.0f);
    // One way only: pushed the other way it opens, pushed this way it does not.
    j->SetLimits({0.0f, 120.0f, 0.0f});
    auto* rb = j->GetComponent<ash::Rigidbody>();
    rb->AddForceAtPosition({0, 0, 40.0f}, j->transform()->TransformPoint({1.0f, 1.0f, 0}), ash::ForceMode::Impulse);
    Steps(10);
    EXPECT_GT(j->angle(), -2.0f);
    rb->AddForceAtPosition({0, 0, -40.0f}, j->transform()->TransformPoint({1.0f, 1.0f, 0}), ash::ForceMode::Impulse);
    Steps(10);
    EXPECT_GT(j->angle(), 20.0f);
}

TEST_F(HingeTest, DoorPushedByAWalkerSwingsOpen) {
    Floor();
    auto* j = Door({0, 0, 2.0f}, -120.0f, 120.0f);
    auto* rb = Character("Walker", {0.7f, 0, 0});
    for (int i = 0; i < 150; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 2.0f});
        Steps(1);
    }
    EXPECT_LT(j->angle(), -45.0f);
    EXPECT_GT(rb->position().z, 2.5f);  // walked through the doorway
}

TEST_F(HingeTest, HingeToAConnectedBodyKeepsTheAnchorTogether) {
    auto* frame = Box("Frame", {0, 5, 0}, {0.2f, 2, 0.2f});
    auto* frb = Dynamic(frame, 50.0f);
    frb->SetUseGravity(false);
    auto* j = Door({0.1f, 4, 0}, -90.0f, 90.0f, 5.0f);
    j->SetConnectedBody(frb);
    j->GetComponent<ash::Rigidbody>()->SetAngularVelocity({0, 2.0f, 0});
    Steps(20);
    EXPECT_GT(j->angle(), 10.0f);
    // The hinge line stays put against the frame.
    Vector3 anchorWorld = j->transform()->position();
    Vector3 onFrame = frame->transform()->TransformPoint({0.1f, -1.0f, 0});
    EXPECT_LT(Vector3::Distance(anchorWorld, onFrame), 0.02f);
}

}  // namespace
}  // namespace ashtest
