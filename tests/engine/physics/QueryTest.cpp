#include <algorithm>
#include <cmath>
#include <random>

#include "tests/engine/physics/PhysicsTest.h"

namespace ashtest {
namespace {

using ash::Quaternion;
using ash::Vector3;

class QueryTest : public PhysicsTest {
protected:
    // Three walls across the z axis, one per layer, and a ball behind them.
    void Corridor() {
        Box("Near", {0, 1, 2}, {4, 2, 0.2f}, 0);
        Box("Middle", {0, 1, 4}, {4, 2, 0.2f}, 10);
        Box("Far", {0, 1, 6}, {4, 2, 0.2f}, 15);
        auto* ball = ash::GameObject::Create("Ball");
        ball->layer = 12;
        ball->transform()->SetPosition({0, 1, 8});
        ball->AddComponent<ash::SphereCollider>()->SetRadius(0.5f);
    }
};

struct RayCase {
    const char* name;
    int mask;
    float maxDistance;
    const char* expected;  // null: no hit
    float distance;
};

class RayMaskTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayMaskTest, NearestHitWithinMaskAndDistance) {
    Corridor();
    const RayCase& c = GetParam();
    ash::RaycastHit hit;
    bool any = ash::Physics::Raycast({0, 1, 0}, {0, 0, 3}, hit, c.maxDistance, c.mask);
    ASSERT_EQ(any, c.expected != nullptr);
    EXPECT_EQ(ash::Physics::Raycast({0, 1, 0}, {0, 0, 1}, c.maxDistance, c.mask), any);
    if (!any) return;
    EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
    EXPECT_EQ(hit.transform, hit.collider->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Corridor, RayMaskTest,
    ::testing::Values(RayCase{"AllLayers", ash::Physics::kAllLayers, 100.0f, "Near", 1.9f},
                      RayCase{"SkipsDefaultLayer", ~1, 100.0f, "Middle", 3.9f},
                      RayCase{"OnlyLayer15", 1 << 15, 100.0f, "Far", 5.9f},
                      RayCase{"OnlyLayer12", 1 << 12, 100.0f, "Ball", 7.5f},
                      RayCase{"TooShort", ash::Physics::kAllLayers, 1.8f, nullptr, 0},
                      RayCase{"JustLongEnough", ash::Physics::kAllLayers, 1.91f, "Near", 1.9f},
                      RayCase{"ShortOnLayer10", 1 << 10, 3.5f, nullptr, 0},
                      RayCase{"NoLayers", 0, 100.0f, nullptr, 0},
                      RayCase{"LayerWithNothing", 1 << 3, 100.0f, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RaycastAllIsNearestFirstAndLinecastStopsAtItsEnd) {
    Corridor();
    auto hits = ash::Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(hits.size(), 4u);
    const char* order[] = {"Near", "Middle", "Far", "Ball"};
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].collider->gameObject()->name, order[i]);
    EXPECT_EQ(ash::Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 5.0f, ~(1 << 10)).size(), 1u);
    ash::RaycastHit hit;
    EXPECT_FALSE(ash::Physics::Linecast({0, 1, 2.2f}, {0, 1, 3.8f}, hit));
    ASSERT_TRUE(ash::Physics::Linecast({0, 1, 9}, {0, 1, 3}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Ball");
    EXPECT_NEAR(hit.distance, 0.5f, 1e-4f);
}

// A ray from a NaN origin (a body thrown into NaNs by a broken script) or along no direction
// finds nothing, through either query, rather than walking the tree on NaNs.
TEST_F(QueryTest, RaysFromNaNOrAlongNothingFindNothing) {
    Corridor();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ash::RaycastHit hit;
    for (const ash::Vector3& origin : {ash::Vector3{nan, 1, 0}, ash::Vector3{0, nan, 0}}) {
        EXPECT_FALSE(ash::Physics::Raycast(origin, {0, 0, 1}, hit, 100.0f));
        EXPECT_TRUE(ash::Physics::RaycastAll(origin, {0, 0, 1}, 100.0f).empty());
    }
    EXPECT_TRUE(ash::Physics::RaycastAll({0, 1, 0}, {0, 0, 0}, 100.0f).empty());
    EXPECT_TRUE(ash::Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, nan).empty());
}

TEST_F(QueryTest, SwitchedCollidersChangeQueriesAtOnce) {
    Corridor();
    auto* nearWall = ash::GameObject::Find("Near")->GetComponent<ash::BoxCollider>();
    ash::RaycastHit hit;
    nearWall->SetEnabled(false);
    ASSERT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Middle");
    nearWall->SetEnabled(true);
    nearWall->SetTrigger(true);  // rays pass triggers; overlaps still find them
    ASSERT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Middle");
    auto found = ash::Physics::OverlapSphere({0, 1, 1.5f}, 0.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], nearWall);
    nearWall->SetTrigger(false);
    nearWall->SetSize({4, 2, 1.0f});  // now 1 m thick: its face is at z = 1.5
    ASSERT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    // A layer change applies to the next query.
    nearWall->gameObject()->layer = 16;
    ASSERT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100.0f, ~(1 << 16)));
    EXPECT_EQ(hit.collider->gameObject()->name, "Middle");
    // Deactivating the object takes its collider out too.
    ash::GameObject::Find("Middle")->SetActive(false);
    ASSERT_TRUE(ash::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100.0f, ~(1 << 16)));
    EXPECT_EQ(hit.collider->gameObject()->name, "Far");
}

TEST_F(QueryTest, RaysMeetBodiesMovedObjectsAndScaledShapes) {
    // A body whose colliders are children: the hit names the child and the body.
    auto* body = ash::GameObject::Create("Cart");
    body->transform()->SetPosition({0, 5, 0});
    auto* left = ash::GameObject::Create("Left", body->transform());
    left->transform()->SetLocalPosition({-1, 0, 0});
    left->AddComponent<ash::BoxCollider>();
    auto* right = ash::GameObject::Create("Right", body->transform());
    right->transform()->SetLocalPosition({1, 0, 0});
    right->AddComponent<ash::SphereCollider>();
    auto* rb = Dynamic(body, 2.0f);
    rb->SetUseGravity(false);
    ash::RaycastHit hit;
    ASSERT_TRUE(ash::Physics::Raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), right);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // Moved by game code: the next step puts it there.
    body->transform()->SetPosition({0, 2, 0});
    Steps(1);
    ASSERT_TRUE(ash::Physics::Raycast({-1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), left);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // Scale applies to sizes: a unit box scaled 3× along x.
    auto* wide = Box("Wide", {20, 0, 0}, {1, 1, 1});
    wide->transform()->SetLocalScale({3, 1, 1});
    Steps(1);
    ASSERT_TRUE(ash::Physics::Raycast({10, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    // Rays starting inside a shape do not hit it.
    EXPECT_FALSE(ash::Physics::Raycast({20, 0, 0}, {1, 0, 0}, 100.0f));
}

TEST_F(QueryTest, MeshColliderIsItsTriangles) {
    // A ramp: a single quad rising 1 m over 2 m of z, 2 m wide.
    auto* g = ash::GameObject::Create("Ramp");
    auto* mesh = g->AddComponent<ash::MeshCollider>();
    mesh->SetMesh({{-1, 0, 0}, {1, 0, 0}, {1, 1, 2}, {-1, 1, 2}}, {0, 1, 2, 0, 2, 3});
    ash::RaycastHit hit;
    ASSERT_TRUE(ash::Physics::Raycast({0, 5, 1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 2.0f / std::sqrt(5.0f), 1e-4f);
    EXPECT_FALSE(ash::Physics::Raycast({1.5f, 5, 1}, {0, -1, 0}, 100.0f));  // beside it
    // The ramp's surface is 0.27 m from (0, 0.8, 1) and 0.36 m from (0, 0.9, 1).
    EXPECT_EQ(ash::Physics::OverlapSphere({0, 0.8f, 1}, 0.3f).size(), 1u);
    EXPECT_TRUE(ash::Physics::OverlapSphere({0, 0.9f, 1}, 0.3f).empty());
    // Broken triangles are dropped with a log line, the rest stays.
    mesh->SetMesh({{-1, 0, 0}, {1, 0, 0}, {1, 1, 2}}, {0, 1, 2, 0, 1, 7, 2});
    EXPECT_TRUE(log.Contains("malformed"));
    EXPECT_TRUE(ash::Physics::Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, 100.0f));
}

struct OverlapCase {
    const char* name;
    Vector3 center;
    float radius;
    bool found;
};

class OverlapTest : public QueryTest, public ::testing::WithParamInterface<OverlapCase> {};

// One shape of each kind, each far from the others. The sphere centres are outside the shapes:
// only the shape, not its centre, can be within the radius.
TEST_P(OverlapTest, FindsShapesNotCentres) {
    // A 4 × 2 × 0.2 wall turned 90° about y at (0, 1, 0): it spans z -2..2, x -0.1..0.1.
    auto* wall = Box("Wall", {0, 1, 0}, {4, 2, 0.2f});
    wall->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // A capsule lying along x at (20, 0.3, 0), 3 m long, radius 0.3.
    auto* log = ash::GameObject::Create("Log");
    log->transform()->SetPosition({20, 0.3f, 0});
    auto* cap = log->AddComponent<ash::CapsuleCollider>();
    cap->SetDirection(0);
    cap->SetHeight(3.0f);
    cap->SetRadius(0.3f);
    auto* ball = ash::GameObject::Create("Ball");
    ball->transform()->SetPosition({40, 1, 0});
    ball->AddComponent<ash::SphereCollider>()->SetRadius(0.5f);
    Steps(1);
    const OverlapCase& c = GetParam();
    auto found = ash::Physics::OverlapSphere(c.center, c.radius);
    EXPECT_EQ(found.size(), c.found ? 1u : 0u);
    std::vector<ash::Collider*> reused(5, nullptr);
    EXPECT_EQ(ash::Physics::OverlapSphereNonAlloc(c.center, c.radius, reused), c.found ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapTest,
    ::testing::Values(OverlapCase{"WallEndFromBeyond", {0, 1, 2.4f}, 0.45f, true},
                      OverlapCase{"WallEndJustShort", {0, 1, 2.4f}, 0.35f, false},
                      OverlapCase{"WallFaceFromTheSide", {0.6f, 1, 1.9f}, 0.55f, true},
                      OverlapCase{"WallCornerDiagonal", {0.5f, 2.4f, 2.4f}, 0.6f, false},
                      OverlapCase{"WallCornerDiagonalReached", {0.5f, 2.4f, 2.4f}, 0.75f, true},
                      OverlapCase{"CapsuleTipAlongItsAxis", {21.9f, 0.3f, 0}, 0.45f, true},
                      OverlapCase{"CapsuleTipJustShort", {21.9f, 0.3f, 0}, 0.35f, false},
                      OverlapCase{"CapsuleSideNearTheEnd", {21.0f, 0.3f, 0.7f}, 0.45f, true},
                      OverlapCase{"BallFromAbove", {40, 2.3f, 0}, 0.85f, true},
                      OverlapCase{"BallJustShort", {40, 2.3f, 0}, 0.75f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, OverlapRespectsLayersAndIncludesTriggers) {
    Box("Solid", {0, 0, 0}, {1, 1, 1}, 0);
    Box("Torso", {0.5f, 0, 1.5f}, {0.4f, 0.4f, 0.4f}, 12)->GetComponent<ash::BoxCollider>()->SetTrigger(true);
    Box("Zombie", {-1.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, 10);
    EXPECT_EQ(ash::Physics::OverlapSphere({0, 0, 0}, 2.0f).size(), 3u);
    auto bodies = ash::Physics::OverlapSphere({0, 0, 0}, 2.0f, 1 << 12);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->gameObject()->name, "Torso");
    EXPECT_EQ(ash::Physics::OverlapSphere({0, 0, 0}, 2.0f, (1 << 10) | 1).size(), 2u);
}

// An exact reference: the ray against the box's six face planes, in long double, in the box's
// own frame. Reports the entry distance, or a negative value for a miss.
long double ReferenceRayBox(Vector3 origin, Vector3 dir, const ash::OrientedBox& box, long double grow) {
    Quaternion inv = Quaternion::Inverse(box.rotation);
    Vector3 o = inv * (origin - box.center), d = inv * dir;
    long double best = -1;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            long double plane = side * ((long double)box.halfExtents[axis] + grow);
            if (d[axis] == 0) continue;
            long double t = (plane - o[axis]) / (long double)d[axis];
            if (t < 0 || (side * d[axis]) > 0) continue;  // behind, or leaving through this face
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                if (k == axis) continue;
                long double p = o[k] + t * (long double)d[k];
                if (std::fabs((double)p) > box.halfExtents[k] + grow) inside = false;
            }
            if (inside && (best < 0 || t < best)) best = t;
        }
    return best;
}

// Door jambs: rays aimed at the vertical edges of turned boxes from all sides, many of them
// passing within a hair of the edge. Every answer must match the exact test within 1 mm.
TEST_F(QueryTest, RaysGrazingBoxCornersAreExact) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<ash::BoxCollider*> jambs;
    for (int i = 0; i < 8; ++i) {
        auto* g = Box("Jamb" + std::to_string(i), {float(i % 4) * 6.0f, 1.0f, float(i / 4) * 6.0f},
                      {0.1f + 0.05f * i, 2.0f, 0.3f + 0.1f * i});
        g->transform()->SetRotation(Quaternion::Euler(0, 37.0f * i + 5.0f, 0));
        jambs.push_back(g->GetComponent<ash::BoxCollider>());
    }
    Steps(1);
    int grazing = 0, checked = 0;
    for (int n = 0; n < 4000; ++n) {
        ash::BoxCollider* jamb = jambs[n % jambs.size()];
        ash::OrientedBox box = jamb->worldBox();
        // A vertical edge of the box, and a point within a few millimetres of it.
        Vector3 corner{(n & 1) ? box.halfExtents.x : -box.halfExtents.x, u(rng) * 0.9f,
                       (n & 2) ? box.halfExtents.z : -box.halfExtents.z};
        Vector3 target = box.center + box.rotation * corner + Vector3{u(rng), 0, u(rng)} * 0.005f;
        // From 1 to 6 m away, mostly skimming along a face.
        float yaw = u(rng) * 3.14159f;
        Vector3 origin = target + Vector3{std::cos(yaw), u(rng) * 0.05f, std::sin(yaw)} * (3.5f + 2.5f * u(rng));
        Vector3 dir = (target - origin).normalized();
        ash::RaycastHit hit;
        bool got = ash::Physics::Raycast(origin, dir, hit, 10.0f) && hit.collider == jamb;
        long double exact = ReferenceRayBox(origin, dir, box, 0);
        long double wide = ReferenceRayBox(origin, dir, box, 5e-4L), narrow = ReferenceRayBox(origin, dir, box, -5e-4L);
        if ((wide >= 0) != (narrow >= 0)) {
            ++grazing;  // within half a millimetre of the edge: either answer is exact enough
            if (got && exact >= 0) {
                EXPECT_NEAR((double)hit.distance, (double)exact, 1e-3);
            }
            continue;
        }
        ++checked;
        if (exact < 0) {
            // Another jamb may stand in the way; this one must not be hit.
            EXPECT_FALSE(got) << "ray " << n << " hit a box it misses";
            continue;
        }
        if (!ash::Physics::Raycast(origin, dir, hit, 10.0f)) {
            ADD_FAILURE() << "ray " << n << " missed a box it hits at " << (double)exact;
        } else if (hit.collider != jamb) {
            EXPECT_LE(hit.distance, (double)exact + 1e-3) << "ray " << n;  // a nearer jamb was in the way
        } else {
            EXPECT_NEAR((double)hit.distance, (double)exact, 1e-3) << "ray " << n;
        }
    }
    // The rays really were spread over clear hits, clear misses and hair-width grazes.
    EXPECT_GT(checked, 3000);
    EXPECT_GT(grazing, 10);
}

}  // namespace
}  // namespace ashtest
