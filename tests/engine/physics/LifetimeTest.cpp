/*
 * Checks that colliders, bodies and hinges follow the life of the objects that carry them: scene
 * loads, template copies, a removed or disabled collider, and objects older than the physics
 * world. The tests build a small scene, run frames so that physics acts on it, then read
 * positions, hinge angles, rays or the list of colliders. The order of calls matters: a deferred
 * load or destroy gets a frame before its effect is checked. One test runs without the fixture,
 * because it has to create its objects before physics is installed.
 */
#include <algorithm>

#include "engine/core/SceneManager.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace ashtest {
namespace {

using ash::Vector3;

class LifetimeTest : public PhysicsTest {};

// Counts colliders, not objects, by the name of the object that holds them. A door therefore
// counts under "Leaf", since its box sits on that child.
size_t CountNamed(const std::string& name) {
    auto all = ash::Physics::AllColliders();
    return size_t(std::count_if(all.begin(), all.end(), [&](ash::Collider* c) { return c->gameObject()->name == name; }));
}

TEST_F(LifetimeTest, SceneLoadsReplaceTheWorldAndSurvivorsKeepColliding) {
    ash::SceneManager::SetBuilder(
        [](int) {
            Floor();
            auto* crate = Box("Crate", {2, 0.5f, 0}, {1, 1, 1});
            Dynamic(crate, 5.0f);
            Door({-2, 0, 0}, -90, 90);
            Box("Zone", {0, 1, 3}, {2, 2, 2})->GetComponent<ash::BoxCollider>()->SetTrigger(true);
            return true;
        },
        2);
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    // Made after the load, so the builder does not create a second one when the scene is built
    // again.
    auto* hero = Box("Hero", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    Dynamic(hero, 1.0f);
    ash::DontDestroyOnLoad(hero);
    Steps(20);
    ash::SceneManager::LoadScene(1);
    Frames(1);
    // One of each shows both halves of the reload: leftovers from the first load would give 2, a
    // failed rebuild 0.
    EXPECT_EQ(CountNamed("Floor"), 1u);
    EXPECT_EQ(CountNamed("Crate"), 1u);
    EXPECT_EQ(CountNamed("Leaf"), 1u);
    Steps(100);
    EXPECT_NEAR(hero->transform()->position().y, 0.25f, 0.03f) << "the survivor rests on the new floor";
    auto* door = ash::GameObject::Find("Door")->GetComponent<ash::HingeJoint>();
    // The leaf reaches from the hinge at x = -2 to x = -1, so this pushes its free edge; along +z
    // the angle turns negative.
    door->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, 20}, {-1, 1, 0}, ash::ForceMode::Impulse);
    Steps(10);
    EXPECT_LT(door->angle(), -5.0f) << "the new scene's door swings";
    EXPECT_FALSE(log.Contains("failed"));
}

TEST_F(LifetimeTest, CopiesOfATemplateEachGetTheirOwnBodyAndHinge) {
    Floor();
    auto* prefab = ash::GameObject::CreateTemplate("DoorPrefab");
    auto* leaf = ash::GameObject::Create("Leaf", prefab->transform());
    leaf->transform()->SetLocalPosition({0.5f, 1.03f, 0});
    leaf->AddComponent<ash::BoxCollider>()->SetSize({1, 2, 0.05f});
    prefab->AddComponent<ash::Rigidbody>()->SetUseGravity(false);
    auto* hinge = prefab->AddComponent<ash::HingeJoint>();
    hinge->SetUseLimits(true);
    hinge->SetLimits({-120, 120, 0});
    EXPECT_EQ(CountNamed("Leaf"), 0u) << "templates are outside the world";
    auto* a = ash::Instantiate(*prefab, Vector3{0, 0, 0}, ash::Quaternion::identity());
    // Turned by 90° and never pushed, yet its angle is expected at 0: a hinge measures from its
    // own starting pose, and the push on the first copy must not reach this one.
    auto* b = ash::Instantiate(*prefab, Vector3{5, 0, 0}, ash::Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(CountNamed("Leaf"), 2u);
    a->GetComponent<ash::Rigidbody>()->AddForceAtPosition({0, 0, 20}, {1, 1, 0}, ash::ForceMode::Impulse);
    Steps(10);
    EXPECT_LT(a->GetComponent<ash::HingeJoint>()->angle(), -5.0f);
    EXPECT_NEAR(b->GetComponent<ash::HingeJoint>()->angle(), 0.0f, 0.01f);
    EXPECT_NEAR(b->transform()->position().x, 5.0f, 1e-3f);
}

// A thrown can ends as scenery: made kinematic and its collider removed, as its clean-up does.
TEST_F(LifetimeTest, ConvexMeshCanFallsRestsAndCanLoseItsCollider) {
    Floor();
    auto* can = ash::GameObject::Create("Can");
    can->transform()->SetPosition({0, 1, 0});
    std::vector<Vector3> v;
    std::vector<int> tri;
    // An eight-sided can, 12 cm tall, 3.3 cm in radius.
    for (int i = 0; i < 8; ++i) {
        // An eighth of a turn in radians. Each corner adds its bottom vertex at index 2i and its
        // top one at 2i + 1.
        float a = float(i) * 0.785398f;
        v.push_back({0.033f * std::cos(a), -0.06f, 0.033f * std::sin(a)});
        v.push_back({0.033f * std::cos(a), 0.06f, 0.033f * std::sin(a)});
    }
    for (int i = 0; i < 8; ++i) {
        int j = (i + 1) % 8;
        tri.insert(tri.end(), {2 * i, 2 * j, 2 * i + 1, 2 * j, 2 * j + 1, 2 * i + 1});
    }
    // Closes both ends with fans of six triangles, from vertex 0 below and vertex 1 above. For i =
    // 1 these are 0, 2, 4 and 1, 5, 3.
    for (int i = 1; i < 7; ++i) tri.insert(tri.end(), {0, 2 * i, 2 * i + 2, 1, 2 * i + 3, 2 * i + 1});
    can->AddComponent<ash::MeshCollider>()->SetMesh(v, tri);
    auto* rb = Dynamic(can, 0.35f);
    Steps(100);
    EXPECT_NEAR(can->transform()->position().y, 0.06f, 0.01f);
    EXPECT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, -1, 0}, 2.0f, 1));
    // Must come before the collider goes: a dynamic body with no shape would fall through the
    // floor.
    rb->SetKinematic(true);
    ash::Destroy(can->GetComponent<ash::MeshCollider>());
    Frames(1);
    ash::RaycastHit hit;
    ASSERT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 2.0f));
    // The can's top is at about y = 0.12, so the ray would meet it first if its collider were
    // still there.
    EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
    Steps(20);
    EXPECT_NEAR(can->transform()->position().y, 0.06f, 0.01f) << "kinematic: it stays where it lay";
}

TEST(PhysicsInstall, ObjectsMadeBeforeTheWorldJoinIt) {
    ash::Engine::Reset();
    auto* floor = ash::GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<ash::BoxCollider>()->SetSize({10, 1, 10});
    auto* crate = ash::GameObject::Create("Crate");
    crate->transform()->SetPosition({0, 2, 0});
    crate->AddComponent<ash::BoxCollider>();
    crate->AddComponent<ash::Rigidbody>();
    ash::InstallPhysics();
    ash::InstallPhysics();  // once is enough
    for (int i = 0; i < 100; ++i) ash::Engine::Get().Frame(0.02f);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
    // A second install that registered the objects again would show up here as more than two.
    EXPECT_EQ(ash::Physics::AllColliders().size(), 2u);
    ash::Engine::Reset();
}

TEST_F(LifetimeTest, BodiesAsleepOnSomethingThatGoesFallAgain) {
    Floor();
    auto* shelf = Box("Shelf", {0, 1.0f, 0}, {2, 0.1f, 2});
    auto* crate = Box("Crate", {0, 1.6f, 0}, {0.5f, 0.5f, 0.5f});
    auto* rb = Dynamic(crate, 3.0f);
    Steps(250);
    // Without sleep first, the fall below would not show that losing the support wakes the body.
    ASSERT_TRUE(rb->IsSleeping());
    shelf->GetComponent<ash::BoxCollider>()->SetEnabled(false);
    Steps(60);
    EXPECT_NEAR(crate->transform()->position().y, 0.25f, 0.03f);
}

}  // namespace
}  // namespace ashtest
