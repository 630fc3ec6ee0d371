#include <cmath>

#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/NavScene.h"

namespace navtest {
namespace {

using ash::NavMeshPathStatus;

// A 12 m × 12 m floor split by a wall along z = 0 from x = −6 to x = 2, and a closed 2 m room
// (walls all round) in the far corner.
class WallScene : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        Floor(12, 12);
        Wall(-2, 0, 8, 0.2f);
        // Closed room: inside x 3..5, z 3..5.
        Wall(4, 2.9f, 2.4f, 0.2f);
        Wall(4, 5.1f, 2.4f, 0.2f);
        Wall(2.9f, 4, 0.2f, 2.0f);
        Wall(5.1f, 4, 0.2f, 2.0f);
        Build();
    }
};

// True when the segment a–b crosses the wall line z = 0 where the wall stands (x < 2.1).
bool CrossesWall(const Vector3& a, const Vector3& b) {
    if ((a.z < 0) == (b.z < 0)) return false;
    float t = a.z / (a.z - b.z);
    return a.x + (b.x - a.x) * t < 2.1f;
}

TEST_F(WallScene, PathGoesAroundTheWallAndItsSecondCornerIsTheFirstTurn) {
    ash::NavMeshPath p = Path({-2, 0, -2}, {-2, 0, 2});
    ASSERT_EQ(p.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(p.corners.size(), 3u);
    EXPECT_LT(Flat(p.corners.front(), {-2, 0, -2}), 0.05f);
    EXPECT_LT(Flat(p.corners.back(), {-2, 0, 2}), 0.05f);
    for (size_t i = 1; i < p.corners.size(); ++i) EXPECT_FALSE(CrossesWall(p.corners[i - 1], p.corners[i])) << i;
    // The first turn is at the wall's end, kept the agent radius (0.3 m) clear of it.
    const Vector3& turn = p.corners[1];
    EXPECT_GT(turn.x, 2.1f + 0.25f);
    EXPECT_LT(turn.x, 2.1f + 0.6f);
    EXPECT_LT(turn.z, 0.0f);
    EXPECT_GT(p.Length(), 2 * std::hypot(4.3f, 2.0f) - 0.2f);
}

struct StatusCase {
    const char* name;
    Vector3 from, to;
    NavMeshPathStatus status;
};

class PathStatus : public WallScene, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(PathStatus, IsReported) {
    const StatusCase& c = GetParam();
    ash::NavMeshPath p;
    bool found = ash::NavMesh::CalculatePath(c.from, c.to, ash::kNavWalkableAreaMask, p);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(found, c.status != NavMeshPathStatus::PathInvalid);
    if (c.status == NavMeshPathStatus::PathInvalid) {
        EXPECT_TRUE(p.corners.empty());
    }
    if (c.status == NavMeshPathStatus::PathPartial) {
        // Ends at the reachable point nearest the room, outside its walls.
        ASSERT_FALSE(p.corners.empty());
        const Vector3& end = p.corners.back();
        EXPECT_FALSE(end.x > 2.8f && end.x < 5.2f && end.z > 2.8f && end.z < 5.2f);
        EXPECT_LT(Flat(end, c.to), 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathStatus,
    ::testing::Values(StatusCase{"reachable", {-2, 0, -2}, {4, 0, -4}, NavMeshPathStatus::PathComplete},
                      StatusCase{"insideClosedRoom", {-2, 0, -2}, {4, 0, 4}, NavMeshPathStatus::PathPartial},
                      StatusCase{"targetOffTheMesh", {-2, 0, -2}, {40, 0, 0}, NavMeshPathStatus::PathInvalid},
                      StatusCase{"startOffTheMesh", {0, 0, -30}, {-2, 0, 2}, NavMeshPathStatus::PathInvalid},
                      StatusCase{"notANumber", {NAN, 0, 0}, {-2, 0, 2}, NavMeshPathStatus::PathInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

struct SampleCase {
    const char* name;
    Vector3 at;
    float maxDistance;
    int areaMask;
    bool found;
};

class Sample : public WallScene, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(Sample, FindsTheNearestPointOnlyWithinTheDistance) {
    const SampleCase& c = GetParam();
    ash::NavMeshHit hit;
    EXPECT_EQ(ash::NavMesh::SamplePosition(c.at, hit, c.maxDistance, c.areaMask), c.found);
    EXPECT_EQ(hit.hit, c.found);
    if (c.found) {
        EXPECT_LE(Vector3::Distance(hit.position, c.at), c.maxDistance + 1e-4f);
        EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.at), 1e-4f);
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
        EXPECT_EQ(hit.mask, ash::kNavWalkableAreaMask);
    } else {
        EXPECT_FALSE(std::isfinite(hit.position.x));
    }
}

// The floor ends at x = 6 and the mesh 0.3 m before it; the wall's face is at z = ±0.1.
INSTANTIATE_TEST_SUITE_P(Cases, Sample,
                         ::testing::Values(SampleCase{"onTheFloor", {-3, 0, -3}, 0.5f, 1, true},
                                           SampleCase{"aboveTheFloor", {-3, 1.0f, -3}, 1.2f, 1, true},
                                           SampleCase{"pastTheEdgeWithinReach", {7.0f, 0, -3}, 1.5f, 1, true},
                                           SampleCase{"pastTheEdgeOutOfReach", {7.0f, 0, -3}, 1.0f, 1, false},
                                           SampleCase{"insideTheWall", {-3, 0, 0}, 0.5f, 1, true},
                                           SampleCase{"insideTheWallShortReach", {-3, 0, 0}, 0.3f, 1, false},
                                           SampleCase{"noAreaInTheMask", {-3, 0, -3}, 0.5f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTest, TurnedObstaclesBlockAlongTheirTurnedLength) {
    Floor(12, 12);
    // Authored along x, turned a quarter round: it now runs along z from −4 to 4.
    Wall(0, 0, 8, 0.2f)->transform()->SetRotation(ash::Quaternion::Euler(0, 90, 0));
    Build();
    ash::NavMeshPath across = Path({-2, 0, 0}, {2, 0, 0});
    ASSERT_EQ(across.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(across.corners.size(), 3u);
    EXPECT_GT(std::fabs(across.corners[1].z), 4.0f);
    EXPECT_EQ(Path({-2, 0, -5}, {-2, 0, 5}).corners.size(), 2u);
}

TEST_F(NavTest, UnusableSettingsFallBackToWorkingOnesAndSaySo) {
    Floor(6, 6);
    Surface()->cellSize = 0.0f;
    Surface()->tileSize = -4;
    Surface()->agentHeight = NAN;
    Build();
    EXPECT_TRUE(log.Contains("NavMeshSurface: unusable cell or tile size; using 0.150000 m cells, 48 cells per tile"));
    EXPECT_EQ(Path({-2, 0, -2}, {2, 0, 2}).status, NavMeshPathStatus::PathComplete);
}

TEST_F(NavTest, SceneWithoutFloorGivesNoMeshAndSaysSo) {
    Wall(0, 0, 4, 0.2f);
    Build();
    EXPECT_TRUE(log.Contains("NavMeshSurface: no walkable floor among the sources; the navigation mesh is empty"));
    ash::NavMeshHit hit;
    EXPECT_FALSE(ash::NavMesh::SamplePosition({0, 0, 1}, hit, 5, 1));
    EXPECT_FALSE(ash::NavMesh::available());
    EXPECT_EQ(Path({0, 0, 1}, {0, 0, -1}).status, NavMeshPathStatus::PathInvalid);
}

TEST_F(NavTest, DoorsCharactersTriggersAndLooseThingsAreNoObstacles) {
    Floor(6, 6);
    // Each of these stands across the straight line from (−2, 0, 0) to (2, 0, 0).
    Box("door", 0, 0, 0.2f, 4);
    auto* zombie = Box("zombie", -1, 0, 0.6f, 0.6f);
    (void)zombie;
    auto* trigger = Box("Untagged", 1, 0, 0.2f, 4);
    trigger->GetComponent<ash::BoxCollider>()->SetTrigger(true);
    auto* can = Box("cola", 0.5f, 0, 0.2f, 4, 0.3f);
    can->AddComponent<ash::Rigidbody>();
    Build();
    ash::NavMeshPath p = Path({-2, 0, 0}, {2, 0, 0});
    EXPECT_EQ(p.status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(p.corners.size(), 2u);

    // A moving body tagged as furniture is an obstacle.
    ash::GameObject* shelf = Box("furniture", 0, 0, 0.6f, 5.8f, 1.0f);
    shelf->AddComponent<ash::Rigidbody>();
    Build();
    EXPECT_NE(Path({-2, 0, 0}, {2, 0, 0}).status, NavMeshPathStatus::PathComplete);

    // The tags are the surface's settings: a door is a wall to a surface that does not list it.
    ash::Destroy(shelf);
    Frames(1);
    Surface()->ignoredTags = {"zombie"};
    Build();
    EXPECT_GT(Path({-2, 0, 0}, {2, 0, 0}).corners.size(), 2u) << "the way leads round the door's end";
}

}  // namespace
}  // namespace navtest
