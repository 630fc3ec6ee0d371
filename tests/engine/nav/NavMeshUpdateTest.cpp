#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/NavScene.h"

namespace navtest {
namespace {

using ash::NavMeshPathStatus;

// Two rooms, x < 0 and x > 0, joined by a 1 m doorway in the wall at x = 0 (z from −0.5 to 0.5).
class DoorwayScene : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        Floor(10, 8);
        Wall(0, -2.25f, 0.2f, 3.5f);
        Wall(0, 2.25f, 0.2f, 3.5f);
        auto* g = ash::GameObject::Create("BodyVolume");
        g->transform()->SetPosition({0, 0.2f, 0});
        volume = g->AddComponent<ash::NavMeshModifierVolume>();
        volume->size = {0.8f, 0.4f, 1.2f};
        volume->SetEnabled(false);
        Build();
    }
    NavMeshPathStatus Through() { return Path({-3, 0, 1}, {3, 0, -1}).status; }

    ash::NavMeshModifierVolume* volume = nullptr;
};

TEST_F(DoorwayScene, OneMetreDoorwayStaysOpen) { EXPECT_EQ(Through(), NavMeshPathStatus::PathComplete); }

TEST_F(DoorwayScene, VolumeInTheDoorwayClosesItAfterAnUpdateAndOpensItWhenDisabled) {
    volume->SetEnabled(true);
    EXPECT_EQ(Through(), NavMeshPathStatus::PathComplete) << "nothing changes before an update";
    Update();
    EXPECT_EQ(Through(), NavMeshPathStatus::PathPartial);
    volume->SetEnabled(false);
    Update();
    EXPECT_EQ(Through(), NavMeshPathStatus::PathComplete);
    // Switching the object off works the same as switching the component off.
    volume->SetEnabled(true);
    volume->gameObject()->SetActive(false);
    Update();
    EXPECT_EQ(Through(), NavMeshPathStatus::PathComplete);
}

// The update takes the sources when it is asked for: a volume switched on and straight off again
// is in the mesh; one switched on while an update runs waits for the next one.
TEST_F(DoorwayScene, UpdateUsesTheSourcesOfTheMomentItIsAskedFor) {
    volume->SetEnabled(true);
    Surface()->UpdateNavMesh();
    volume->SetEnabled(false);
    Surface()->CompleteUpdate();
    EXPECT_EQ(Through(), NavMeshPathStatus::PathPartial);
}

TEST_F(DoorwayScene, RequestsDuringAnUpdateEndInTheLatestScene) {
    volume->SetEnabled(true);
    Surface()->UpdateNavMesh();
    volume->SetEnabled(false);
    Surface()->UpdateNavMesh();
    volume->SetEnabled(true);
    Surface()->UpdateNavMesh();
    EXPECT_TRUE(Surface()->isUpdating());
    Surface()->CompleteUpdate();
    EXPECT_FALSE(Surface()->isUpdating());
    EXPECT_EQ(Through(), NavMeshPathStatus::PathPartial);
}

// A 2 m cabinet in the middle of a room; the path from west to east goes round it.
class FurnitureScene : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        Floor(30, 30);
        cabinet = Box("furniture", 0, 0, 2, 2, 1.2f);
        Build();
    }
    ash::NavMeshPath Across() { return Path({-4, 0, 0}, {4, 0, 0}); }
    ash::GameObject* cabinet = nullptr;
};

TEST_F(FurnitureScene, MovedFurnitureChangesThePathAfterAnUpdate) {
    ASSERT_GT(Across().corners.size(), 2u);
    cabinet->transform()->SetPosition({10, 0.6f, 10});
    EXPECT_GT(Across().corners.size(), 2u) << "nothing changes before an update";
    Update();
    ash::NavMeshPath p = Across();
    EXPECT_EQ(p.status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(p.corners.size(), 2u);
    // And the cabinet's new place is now kept clear.
    ash::NavMeshHit hit;
    ASSERT_TRUE(ash::NavMesh::SamplePosition({10, 0, 10}, hit, 3, 1));
    EXPECT_GT(Flat(hit.position, {10, 0, 10}), 1.0f + 0.25f);
}

// The new mesh goes in place at a fixed frame after the request (the same in every run), and until
// then every query sees the old one, whole, however far the worker has got.
TEST_F(FurnitureScene, QueriesWhileAnUpdateRunsSeeTheOldMeshWhole) {
    const size_t oldCorners = Across().corners.size();
    cabinet->transform()->SetPosition({10, 0.6f, 10});
    Surface()->UpdateNavMesh();
    EXPECT_EQ(Across().corners.size(), oldCorners);
    for (int frame = 1; frame <= 3; ++frame) {
        Frames(1);
        ash::NavMeshPath p = Across();
        ASSERT_EQ(p.status, NavMeshPathStatus::PathComplete);
        EXPECT_EQ(p.corners.size(), frame < 3 ? oldCorners : 2u) << "frame " << frame;
        EXPECT_EQ(Surface()->isUpdating(), frame < 3);
        ash::NavMeshHit hit;
        EXPECT_TRUE(ash::NavMesh::SamplePosition({-4, 0, 0}, hit, 0.5f, 1));
    }
}

TEST_F(FurnitureScene, MeshGoesWithItsScene) {
    ASSERT_TRUE(ash::NavMesh::available());
    const uint64_t v = ash::NavMesh::version();
    ash::DestroyImmediate(Surface()->gameObject());
    EXPECT_FALSE(ash::NavMesh::available());
    EXPECT_GT(ash::NavMesh::version(), v);
}

}  // namespace
}  // namespace navtest
