#include <cmath>

#include "tests/engine/physics/PhysicsTest.h"

namespace ashtest {
namespace {

using ash::Vector3;

class BodyTest : public PhysicsTest {};

// A character walking into things by velocity, as the stick and the navigation agent drive it.
TEST_F(BodyTest, CapsuleDrivenByVelocityIsStoppedByAWall) {
    Floor();
    Box("Wall", {0, 1.5f, 3.0f}, {4, 3, 0.2f});
    auto* rb = Character("Walker", {0, 0, 0});
    for (int i = 0; i < 150; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 3.0f});
        Steps(1);
    }
    // The wall's near face is at z = 2.9 and the capsule's radius 0.3.
    EXPECT_NEAR(rb->position().z, 2.6f, 0.05f);
    EXPECT_NEAR(rb->position().y, 0.9f, 0.05f);
    EXPECT_NEAR(rb->rotation().w, 1.0f, 1e-4f);  // frozen rotation
}

// A frictionless character set to a speed every step covers ground at that speed on a rough floor;
// a rough one is held back.
TEST_F(BodyTest, FrictionlessCharacterKeepsTheSpeedItIsGiven) {
    Floor();
    auto* slick = Character("slick", {0, 0, 0});
    auto* rough = Character("rough", {5, 0, 0});
    rough->GetComponent<ash::CapsuleCollider>()->SetFriction(0.6f);
    Steps(10);
    float z0 = slick->transform()->position().z, r0 = rough->transform()->position().z;
    for (int i = 0; i < 100; ++i) {
        for (auto* rb : {slick, rough}) rb->SetVelocity({0, rb->velocity().y, 1.5f});
        Steps(1);
    }
    EXPECT_NEAR(slick->transform()->position().z - z0, 3.0f, 0.1f) << "2 s at 1.5 m/s";
    EXPECT_LT(rough->transform()->position().z - r0, 2.8f);
}

TEST_F(BodyTest, CapsulePushesABoxThatSlidesAndComesToRest) {
    Floor();
    auto* crate = Box("Crate", {0, 0.5f, 2.0f}, {1, 1, 1});
    auto* crateBody = Dynamic(crate, 10.0f);
    auto* rb = Character("Walker", {0, 0, 0});
    for (int i = 0; i < 60; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 2.0f});
        Steps(1);
    }
    const float pushedTo = crate->transform()->position().z;
    EXPECT_GT(pushedTo, 2.6f);
    EXPECT_GT(crateBody->velocity().z, 1.0f);
    // The walker stops; the crate slides on and friction brings it to rest.
    rb->SetVelocity({0, 0, 0});
    rb->gameObject()->SetActive(false);
    Steps(100);
    EXPECT_GT(crate->transform()->position().z, pushedTo + 0.05f);
    EXPECT_LT(crateBody->velocity().magnitude(), 0.01f);
    const float restZ = crate->transform()->position().z;
    Steps(50);
    EXPECT_NEAR(crate->transform()->position().z, restZ, 1e-3f);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(BodyTest, CapsuleCannotPassADoorLockedByZeroLimits) {
    Floor();
    // Door leaf across x 0..1 at z = 2; the walker comes along z through the middle of the leaf.
    auto* door = Door({0, 0, 2.0f}, 0.0f, 0.0f);
    auto* rb = Character("Walker", {0.5f, 0, 0});
    for (int i = 0; i < 200; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 3.0f});
        Steps(1);
    }
    EXPECT_LT(rb->position().z, 2.0f - 0.3f + 0.05f);
    EXPECT_LT(std::fabs(door->angle()), 2.0f);
}

// Impact speed as the thrown can's sound reads it: the relative speed of the first contact.
struct ImpactRecorder : ash::Component {
    ASH_COMPONENT(ImpactRecorder)
public:
    void OnCollisionEnter(const ash::Collision& c) override {
        if (c.gameObject->name == "Wall" && firstWall < 0) firstWall = c.relativeVelocity.magnitude();
        if (c.gameObject->name == "Floor" && firstFloor < 0) firstFloor = c.relativeVelocity.magnitude();
    }
    float firstWall = -1.0f, firstFloor = -1.0f;
};
ASH_DEFINE_COMPONENT(ImpactRecorder)
void ImpactRecorder::Reflect(ash::TypeInfo&) {}

struct Throw {
    const char* name;
    Vector3 start;
    Vector3 velocity;
    bool hitsWall;
    float minSpeed, maxSpeed;
};

class ThrowTest : public PhysicsTest, public ::testing::WithParamInterface<Throw> {};

TEST_P(ThrowTest, ImpactSpeedIsReported) {
    const Throw& p = GetParam();
    Floor();
    Box("Wall", {0, 1.5f, 4.0f}, {6, 3, 0.2f});
    auto* can = ash::GameObject::Create("Can");
    can->transform()->SetPosition(p.start);
    auto* shape = can->AddComponent<ash::CapsuleCollider>();
    shape->SetRadius(0.033f);
    shape->SetHeight(0.12f);
    shape->SetBounciness(0.5f);
    auto* rec = can->AddComponent<ImpactRecorder>();
    auto* rb = Dynamic(can, 0.35f);
    rb->SetVelocity(p.velocity);
    Steps(100);
    float speed = p.hitsWall ? rec->firstWall : rec->firstFloor;
    ASSERT_GE(speed, 0.0f) << "no contact reported";
    EXPECT_GT(speed, p.minSpeed);
    EXPECT_LE(speed, p.maxSpeed);
    if (p.hitsWall) {
        EXPECT_LT(can->transform()->position().z, 3.9f) << "the can went through the wall";
    }
}

INSTANTIATE_TEST_SUITE_P(Cans, ThrowTest,
                         ::testing::Values(Throw{"ThrownAtWall", {0, 1.2f, 0.5f}, {0, 3, 9}, true, 5.0f, 12.0f},
                                           Throw{"ThrownFromClose", {0, 1.2f, 3.5f}, {0, 0, 9}, true, 5.0f, 12.0f},
                                           Throw{"DroppedGently", {0, 0.15f, 0.0f}, {0, 0, 0}, false, 0.0f, 2.0f},
                                           Throw{"SetDownFromHand", {0, 0.2f, 0.0f}, {0.2f, 0, 0}, false, 0.0f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, ThrownCanBouncesOffTheWall) {
    Floor();
    Box("Wall", {0, 1.5f, 4.0f}, {6, 3, 0.2f});
    auto* can = ash::GameObject::Create("Can");
    can->transform()->SetPosition({0, 1.2f, 0.5f});
    auto* shape = can->AddComponent<ash::SphereCollider>();
    shape->SetRadius(0.04f);
    shape->SetBounciness(0.6f);
    auto* rb = Dynamic(can, 0.35f);
    rb->SetVelocity({0, 3, 9});
    float lowestVz = 0;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        lowestVz = std::min(lowestVz, rb->velocity().z);
    }
    EXPECT_LT(lowestVz, -1.0f);  // it came back off the wall
    EXPECT_LT(can->transform()->position().z, 3.9f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    Floor();
    auto* crate = Box("Crate", {0, 0.5f, 1.0f}, {1, 1, 1});
    Dynamic(crate, 5.0f);
    auto* pusher = Box("Pusher", {0, 0.5f, -0.6f}, {1, 1, 0.2f});
    auto* prb = Dynamic(pusher, 1.0f);
    prb->SetKinematic(true);
    for (int i = 0; i < 50; ++i) {
        pusher->transform()->SetPosition(pusher->transform()->position() + Vector3{0, 0, 0.03f});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().z, -0.6f + 1.5f, 1e-4f);  // not moved by the crate
    EXPECT_GT(crate->transform()->position().z, 1.3f);
    // Back to dynamic: it falls to the floor like anything else.
    pusher->transform()->SetPosition({5, 3, 5});
    prb->SetKinematic(false);
    Steps(100);
    EXPECT_NEAR(pusher->transform()->position().y, 0.1f, 0.03f);
}

TEST_F(BodyTest, ForcesAndImpulsesChangeVelocity) {
    auto* g = Box("Block", {0, 5, 0}, {1, 1, 1});
    auto* rb = Dynamic(g, 2.0f);
    rb->SetUseGravity(false);
    rb->AddForce({0, 0, 2}, ash::ForceMode::Impulse);  // 2 N·s on 2 kg
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
    rb->AddForce({10, 0, 0}, ash::ForceMode::Force);  // 10 N on 2 kg over one 0.02 s step
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-4f);
    EXPECT_NEAR(g->transform()->position().z, 0.02f, 1e-3f);
    // The angular speed cap holds.
    rb->SetMaxAngularVelocity(10.0f);
    rb->SetAngularVelocity({20, 0, 0});
    Steps(1);
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 10.0f, 0.05f);
}

TEST_F(BodyTest, NoStepWhileTimeIsStopped) {
    auto* g = Box("Block", {0, 5, 0}, {1, 1, 1});
    Dynamic(g, 1.0f);
    ash::Time::timeScale = 0.0f;
    Frames(60);
    EXPECT_EQ(g->transform()->position().y, 5.0f);
    ash::Time::timeScale = 1.0f;
    Frames(30);  // half a second of falling
    EXPECT_NEAR(g->transform()->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
}

TEST_F(BodyTest, TeleportingADynamicBodyMovesIt) {
    Floor();
    auto* g = Box("Block", {0, 0.5f, 0}, {1, 1, 1});
    Dynamic(g, 1.0f);
    Steps(20);
    g->transform()->SetPosition({10, 0.5f, 10});
    Steps(5);
    EXPECT_NEAR(g->transform()->position().x, 10.0f, 0.01f);
    EXPECT_NEAR(g->transform()->position().z, 10.0f, 0.01f);
}

}  // namespace
}  // namespace ashtest
