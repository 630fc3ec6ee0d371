/*
 * Checks generated meshes and simulated particles by their numbers, without drawing anything. The
 * mesh tests follow the winding of triangles into normals and the handling of bad index lists. The
 * particle tests build an emitter that throws upwards from a fixed seed, let game time pass and
 * read the particle list back. Emitter fields are set before the first frame runs, because the
 * burst happens there.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

using MeshTest = ashtest::EngineTest;

TEST_F(MeshTest, NormalsFaceOutOfClockwiseTriangles) {
    Mesh m;
    // A floor quad wound clockwise seen from above, and the same quad wound the other way.
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    // For 0, 1, 2 the edges from the first corner are (0, 0, 1) and (1, 0, 1); their cross product
    // is (0, 1, 0), so the normal points up. Swapping two corners flips its sign.
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    m.RecalculateNormals();
    for (const Vector3& n : m.normals()) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    m.SetTriangles({0, 2, 1, 0, 3, 2});
    m.RecalculateNormals();
    for (const Vector3& n : m.normals()) EXPECT_NEAR(n.y, -1.0f, 1e-5f);
}

TEST_F(MeshTest, BadIndicesAreDroppedAndChangesAreSeen) {
    Mesh m;
    m.name = "cone";
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // Taken before the change, since the test asks just that the number grows, not by how much.
    uint64_t v = m.version();
    // With three vertices the highest valid index is 2, so the 7 costs its whole triangle, and the
    // last two indices do not make one.
    m.SetTriangles({0, 1, 2, 0, 1, 7, 2, 1});  // one good triangle, one out of range, a stray pair
    EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_GT(m.version(), v);
    EXPECT_TRUE(log.Contains("Mesh cone: triangles with vertex indices out of range were dropped"));
    m.Clear();
    m.RecalculateNormals();  // an empty mesh stays empty and safe
    EXPECT_TRUE(m.vertices().empty());
}

class ParticleTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallRendering(true);
    }
    ParticleSystem* Make(Vector3 at) {
        GameObject* g = GameObject::Create("FX");
        g->transform()->SetPosition(at);
        g->transform()->SetEulerAngles({-90, 0, 0});  // forward points up
        auto* ps = g->AddComponent<ParticleSystem>();
        // A fixed seed makes the random directions and speeds the same in each run, so the height
        // limits in the tests cannot fail by chance.
        ps->seed = 7;
        return ps;
    }
};

TEST_F(ParticleTest, BurstRisesFallsAndDiesAfterItsLifetime) {
    ParticleSystem* ps = Make({0, 1, 0});
    ps->burstCount = 30;
    ps->startSpeed = 3;
    ps->startLifetime = 1.0f;
    // Without spread the whole burst dies together at 1 second. The samples fall at about 0.2, 0.8
    // and 1.1 seconds: rising, falling and gone.
    ps->lifetimeSpread = 0;
    ps->collision = false;
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 30);
    Seconds(0.2f);
    float high = 0;
    for (const auto& p : ps->particles()) high = std::max(high, p.position.y);
    EXPECT_GT(high, 1.3f);  // thrown upwards
    Seconds(0.6f);
    // Starts far above the particles, so an empty list would leave 10 here and fail the check.
    float low = 10;
    for (const auto& p : ps->particles()) low = std::min(low, p.position.y);
    EXPECT_LT(low, 1.0f);  // gravity brought them down past where they started
    Seconds(0.3f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, CollisionPlaneStopsDebrisFallingThrough) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, 0.5f, 0});
    ParticleSystem* ps = Make({0, 1.5f, 0});
    ps->startLifetime = 3;
    ps->SetCollisionPlane(0, ground->transform());
    Seconds(2.0f);
    // The lifetime of 3 outlasts the wait of 2 seconds. Without this check an empty list would
    // pass the loop below unnoticed.
    ASSERT_GT(ps->particleCount(), 0);
    for (const auto& p : ps->particles()) EXPECT_GE(p.position.y, 0.5f - 1e-3f);
    // Without planes the floor y = 0 holds them.
    ParticleSystem* floor = Make({2, 0.5f, 0});
    floor->startLifetime = 3;
    Seconds(2.0f);
    for (const auto& p : floor->particles()) EXPECT_GE(p.position.y, -1e-3f);
}

TEST_F(ParticleTest, DestroysItsObjectAfterTheGivenTimeAndRepeatsWithTheSameSeed) {
    ParticleSystem* a = Make({0, 1, 0});
    a->destroyAfter = 0.5f;
    ParticleSystem* b = Make({0, 1, 0});
    // Watches the object without relying on the raw pointer, which must not be used once the
    // object is destroyed.
    Ref<GameObject> aObj(a->gameObject());
    // The two emitters are compared while both still exist, well before the 0.5 seconds are over.
    Frames(3);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    Seconds(0.6f);
    EXPECT_FALSE(aObj);
}

}  // namespace
