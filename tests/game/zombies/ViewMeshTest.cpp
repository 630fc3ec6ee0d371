#include <gtest/gtest.h>

#include "tests/game/zombies/ZombieScene.h"

namespace {

using ash::Vector3;
using zombietest::ZombieTest;

// A zombie at the origin looking along +z with viewAngle 90 and meshResolution 0.1: rays every
// 10° from -45° to 45°.
class ViewMeshTest : public ZombieTest {
protected:
    game::ZombieScript* Setup(int iterations) {
        Floor();
        game::ZombieScript* z = Zombie({0, 0, 0}, {.animator = false});
        z->meshResolution = 0.1f;
        z->edgeResolveIterations = iterations;
        z->edgeDstThreshold = 1.0f;
        return z;
    }
    // The cone's outline back in world space (vertex 0, the eye, left out).
    static std::vector<Vector3> Outline(const game::ZombieScript* z) {
        std::vector<Vector3> out;
        const auto& v = z->viewMesh->vertices();
        for (size_t i = 1; i < v.size(); ++i) out.push_back(z->viewMeshFilter->transform()->TransformPoint(v[i]));
        return out;
    }
};

TEST_F(ViewMeshTest, OpenFloorGivesTenRaysAndAFanOfNineTriangles) {
    game::ZombieScript* z = Setup(4);
    Frames(1);
    EXPECT_EQ(z->viewMesh->name, "View Mesh");
    EXPECT_EQ(z->viewMesh->vertices().size(), 11u);
    EXPECT_EQ(z->viewMesh->triangles().size(), 27u);
    EXPECT_EQ(z->viewRaysCast(), 10u);
    std::vector<Vector3> o = Outline(z);
    EXPECT_NEAR(o.front().x, -5.0f * std::sin(45.0f * ash::Mathf::Deg2Rad), 1e-3f);
    EXPECT_NEAR(o.back().z, 5.0f * std::cos(45.0f * ash::Mathf::Deg2Rad), 1e-3f);
    const auto& t = z->viewMesh->triangles();
    EXPECT_EQ((std::vector<int>(t.begin(), t.begin() + 6)), (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

struct CornerCase {
    int iterations;
    size_t vertices;
};

class ViewMeshCornerTest : public ViewMeshTest, public ::testing::WithParamInterface<CornerCase> {};

// A wall across the left half of the cone, 3 m ahead, ending just right of the centre line: the
// ray at -5° hits it, the one at +5° passes its corner. One bisection step finds only a point on
// the near side, so it adds one point.
TEST_P(ViewMeshCornerTest, BisectionAddsTwoPointsAtACorner) {
    game::ZombieScript* z = Setup(GetParam().iterations);
    Wall({-2.0f, 1.25f, 3.0f}, {4.4f, 2.5f, 0.2f});
    Frames(1);
    ASSERT_EQ(z->viewMesh->vertices().size(), GetParam().vertices);
    std::vector<Vector3> o = Outline(z);
    // Every main ray ends where a ray of the physics world ends.
    for (int i = 0; i <= 9; ++i) {
        game::ZombieScript::ViewCastInfo c = z->ViewCast(-45.0f + 10.0f * float(i));
        bool found = false;
        for (const Vector3& p : o) found = found || Vector3::Distance(p, c.point) < 1e-3f;
        EXPECT_TRUE(found) << "ray " << i;
    }
    if (GetParam().iterations > 1) {
        // The two inserted points: the last on the wall, the first past it at full radius.
        const Vector3 a = o[5], b = o[6];
        EXPECT_NEAR(a.z, 2.9f, 1e-3f);
        EXPECT_GT(a.x, -0.3f);
        EXPECT_NEAR(Vector3::Distance(b, z->viewMeshFilter->transform()->position()), 5.0f, 1e-3f);
        EXPECT_LT(b.x, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Iterations, ViewMeshCornerTest,
                         ::testing::Values(CornerCase{0, 11u}, CornerCase{1, 12u}, CornerCase{4, 13u}));

TEST_F(ViewMeshTest, AConeIsReusedUntilItsEyeOrSurroundingsChange) {
    game::ZombieScript* z = Setup(4);
    ash::GameObject* wall = Wall({-2.0f, 1.25f, 3.0f}, {4.4f, 2.5f, 0.2f});
    Frames(30);  // the body settles on the floor
    const uint64_t rays = z->viewRaysCast();
    const std::vector<Vector3> before = z->viewMesh->vertices();
    Frames(3);
    EXPECT_FALSE(z->viewMeshRebuilt());
    EXPECT_EQ(z->viewRaysCast(), rays);
    EXPECT_EQ(z->viewMesh->vertices(), before);

    wall->transform()->SetPosition({-2.0f, 1.25f, 4.0f});  // the wall moves away
    Frames(1);
    EXPECT_TRUE(z->viewMeshRebuilt());
    bool onMovedWall = false;
    for (const Vector3& p : Outline(z)) onMovedWall = onMovedWall || std::fabs(p.z - 3.9f) < 1e-3f;
    EXPECT_TRUE(onMovedWall);

    wall->GetComponent<ash::BoxCollider>()->SetEnabled(false);  // a door swung out of the way
    Frames(1);
    EXPECT_EQ(z->viewMesh->vertices().size(), 11u);

    z->transform()->SetRotation(ash::Quaternion::Euler(0, 30, 0));
    Frames(1);
    EXPECT_TRUE(z->viewMeshRebuilt());
}

TEST_F(ViewMeshTest, AKnockedDownZombieDrawsNothing) {
    game::ZombieScript* z = Setup(4);
    z->knockdown = true;
    Frames(2);
    EXPECT_TRUE(z->viewMesh->vertices().empty());
    EXPECT_EQ(z->viewRaysCast(), 0u);
}

}  // namespace
