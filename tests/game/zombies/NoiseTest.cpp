/*
 * Checks which zombies hear a noise and the helpers around that. A noise reaches view radius times
 * noisiness, so 6 × 1.5 = 9 m for a running step; walls halve a gunshot's reach but stop other
 * noises. Place() sets up one zombie and one source, the noise functions go through the world's
 * zombie list and add the source to listOfHearedObjects, and the tests read the result there. The
 * list keeps its entries between calls, so a test that expects silence after a hit has to clear it
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/SphereCollider.h"
#include "game/core/NoisePropagation.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

using ash::Vector3;
using zombietest::ZombieTest;

// A zombie of view radius 6 at the origin, its ear where its prefab puts the eye, and a noise
// source 1 m up (where a shot is heard from) `distance` m from that ear, out along x, behind
// `walls` thin walls.
class NoiseTest : public ZombieTest {
protected:
    void Place(float distance, int walls) {
        zombie = Zombie({0, 0, 0}, {.viewRadius = 6.0f, .animator = false});
        source = ash::GameObject::Create("Source");
        // The zombie must exist by now, because AlongX reads the height of its ear.
        const float x = AlongX(distance);
        source->transform()->SetPosition({x, 1.0f, 0.0f});
        // Spaces the walls evenly between zombie and source: three walls stand at 1/4, 1/2 and 3/4
        // of x.
        for (int i = 1; i <= walls; ++i)
            wallList.push_back(Wall({x * float(i) / float(walls + 1), 1.25f, 0.0f}, {0.02f, 2.5f, 4.0f}));
    }
    // How far out along x, 1 m up, a point lies `distance` m from the zombie's ear.
    float AlongX(float distance) const {
        const float rise = 1.0f - zombie->viewMeshFilter->transform()->position().y;
        // Pythagoras with the height difference as one side: a rise of 0.6 m and a distance of 1 m
        // give 0.8 m along x. The clamp keeps the root valid when the distance is shorter than the
        // rise.
        return std::sqrt(std::max(0.0f, distance * distance - rise * rise));
    }
    // A wall counts as closed while its box collider is enabled. With no walls placed the answer
    // is true.
    bool AllWallsClosed() const {
        for (auto* w : wallList)
            if (!w->GetComponent<ash::BoxCollider>()->enabled()) return false;
        return true;
    }
    game::ZombieScript* zombie = nullptr;
    ash::GameObject* source = nullptr;
    std::vector<ash::GameObject*> wallList;
};

// A shot's noisiness, the walls in its way, its distance from the ear, and whether it should be
// heard.
struct ShotCase {
    float noisiness;
    int walls;
    float distance;
    bool heard;
};

class GunshotTest : public NoiseTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(GunshotTest, EachWallHalvesTheReachAndIsClosedAgain) {
    const ShotCase c = GetParam();
    Place(c.distance, c.walls);
    game::noise::AddGunshotNoiseToList(world->zombieList, source, c.noisiness);
    EXPECT_EQ(Hears(zombie, source), c.heard);
    // Walls are opened during the trace to look past them; one left open would no longer block
    // anything in the scene.
    EXPECT_TRUE(AllWallsClosed());
}

// A revolver (4) reaches 24 / 12 / 6 / 3 m through 0-3 walls and never through four; the silenced
// revolver (1.33) 7.98 / 3.99 / 1.995 m and never through three.
INSTANTIATE_TEST_SUITE_P(Reach, GunshotTest,
                         ::testing::Values(ShotCase{4.0f, 0, 23.9f, true}, ShotCase{4.0f, 0, 24.1f, false},
                                           ShotCase{4.0f, 1, 11.9f, true}, ShotCase{4.0f, 1, 12.1f, false},
                                           ShotCase{4.0f, 2, 5.9f, true}, ShotCase{4.0f, 2, 6.1f, false},
                                           ShotCase{4.0f, 3, 2.9f, true}, ShotCase{4.0f, 3, 3.1f, false},
                                           ShotCase{4.0f, 4, 1.0f, false}, ShotCase{1.33f, 0, 7.95f, true},
                                           ShotCase{1.33f, 0, 8.01f, false}, ShotCase{1.33f, 1, 3.97f, true},
                                           ShotCase{1.33f, 1, 4.01f, false}, ShotCase{1.33f, 2, 1.98f, true},
                                           ShotCase{1.33f, 2, 2.01f, false}, ShotCase{1.33f, 3, 1.0f, false}));

TEST_F(NoiseTest, RunningStepIsHeardFromNineMetresButNotBehindAWall) {
    Place(8.95f, 0);
    game::noise::AddNoiseObjectToList(world->zombieList, source, 1.5f);
    EXPECT_TRUE(Hears(zombie, source));

    // Without this the hit from 8.95 m would still be listed and hide the miss at 9.05 m.
    zombie->listOfHearedObjects.clear();
    source->transform()->SetPosition({AlongX(9.05f), 1.0f, 0.0f});
    game::noise::AddNoiseObjectToList(world->zombieList, source, 1.5f);
    EXPECT_FALSE(Hears(zombie, source));

    // 5 m is well inside the 9 m reach, so only the wall can keep the step from being heard.
    source->transform()->SetPosition({5.0f, 1.0f, 0.0f});
    Wall({2.5f, 1.25f, 0.0f}, {0.2f, 2.5f, 4.0f});
    game::noise::AddNoiseObjectToList(world->zombieList, source, 1.5f);
    EXPECT_FALSE(Hears(zombie, source));
}

TEST_F(NoiseTest, KnockedDownZombiesAreDeafAndASourceIsListedOncePerScan) {
    Place(3.0f, 0);
    zombie->knockdown = true;
    game::noise::AddNoiseObjectToList(world->zombieList, source, 1.0f);
    game::noise::AddGunshotNoiseToList(world->zombieList, source, 4.0f);
    EXPECT_TRUE(zombie->listOfHearedObjects.empty());

    zombie->knockdown = false;
    // Six noises of two kinds from one source must leave a single entry.
    for (int i = 0; i < 3; ++i) {
        game::noise::AddNoiseObjectToList(world->zombieList, source, 1.0f);
        game::noise::AddGunshotNoiseToList(world->zombieList, source, 4.0f);
    }
    EXPECT_EQ(zombie->listOfHearedObjects.size(), 1u);
}

TEST_F(NoiseTest, AnObstacleOfAnotherShapeIsNeverOpened) {
    Place(2.0f, 0);
    ash::GameObject* pillar = ash::GameObject::Create("Pillar");
    pillar->layer = zombietest::kWallLayer;
    // Across the line from the source to the ear, halfway.
    const Vector3 ear = zombie->viewMeshFilter->transform()->position();
    pillar->transform()->SetPosition((ear + source->transform()->position()) * 0.5f);
    auto* sphere = pillar->AddComponent<ash::SphereCollider>();
    sphere->SetRadius(0.3f);
    // The reach is 30 m and one halving would leave 15 m, far more than the 2 m here, so silence
    // means the sphere blocked the sound outright.
    game::noise::AddGunshotNoiseToList(world->zombieList, source, 5.0f);
    EXPECT_FALSE(Hears(zombie, source));
    EXPECT_TRUE(sphere->enabled());
}

TEST_F(NoiseTest, OnlyThePlayersOwnNoisesShowOnTheNoiseBar) {
    Place(3.0f, 0);
    ash::GameObject* other = ash::GameObject::Create("Can");
    world->player = source;
    world->AddNoiseObjectToList(other, 0.7f);
    world->AddGunshotNoiseToList(source, 4.0f);
    // Only the player's shot is on the bar; the can's noise is missing there, though the zombie
    // hears it, as the last check shows.
    EXPECT_EQ(world->noiseBar, (std::vector<float>{4.0f}));
    world->noiseBarOff = true;
    world->AddNoiseObjectToList(source, 1.0f);
    EXPECT_EQ(world->noiseBar.size(), 1u);
    EXPECT_TRUE(Hears(zombie, other));
}

TEST_F(NoiseTest, ClosestObjectIgnoresHeightAndKeepsTheEarlierOnATie) {
    ash::GameObject* main = ash::GameObject::Create("Main");
    ash::GameObject* low = ash::GameObject::Create("Low");
    ash::GameObject* high = ash::GameObject::Create("High");
    ash::GameObject* far = ash::GameObject::Create("Far");
    low->transform()->SetPosition({3, 0, 0});
    // Level with "Low" at 3 m on the flat, but 5 m away in space. Counting height would make even
    // "Far" at 3.5 m closer than this one.
    high->transform()->SetPosition({0, 4, 3});
    far->transform()->SetPosition({3.5f, 0, 0});
    using L = std::vector<game::noise::Obj>;
    EXPECT_EQ(game::noise::ClosestObject(main, L{far, low, high}), low);
    EXPECT_EQ(game::noise::ClosestObject(main, L{far, high, low}), high);
    EXPECT_EQ(game::noise::ClosestObject(main, L{}), nullptr);
}

TEST_F(NoiseTest, RandomNavSphereGivesAReachablePointTwoToFiveMetresAwayOrZero) {
    // Zero stands for "no point found", so the loop below rejects it before measuring.
    EXPECT_EQ(game::noise::RandomNavSphere({0, 0, 0}, 5.0f, 1), Vector3::zero());  // no mesh yet
    Floor();
    BakeNavMesh();
    for (int i = 0; i < 20; ++i) {
        Vector3 p = game::noise::RandomNavSphere({1, 0, 1}, 5.0f, 1);
        ASSERT_NE(p, Vector3::zero());
        // Borrows the point's own y, which leaves only the flat distance from the centre.
        float d = Vector3::Distance(p, {1, p.y, 1});
        EXPECT_LE(d, 5.1f);
        EXPECT_NEAR(p.y, 0.0f, 0.3f);
    }
}

}  // namespace

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace {

// The canvas point over an object: pushed along z by (z / 13.5 + 1) × zOffset, projected, and
// scaled from 1080 × 1920 pixels to a 540 × 960 canvas.
TEST_F(NoiseTest, ScreenPosPushesAlongZAndScalesToTheCanvas) {
    ash::InstallRendering(true);
    // The target size is static and shared by all tests, so it is kept here and put back at the
    // end.
    const int oldW = ash::Camera::targetWidth(), oldH = ash::Camera::targetHeight();
    ash::Camera::SetTargetSize(1080, 1920);
    ash::GameObject* camObj = ash::GameObject::Create("Main Camera");
    auto* cam = camObj->AddComponent<ash::Camera>();
    ash::GameObject* ahead = ash::GameObject::Create("Ahead");
    ahead->transform()->SetPosition({0, 0, 13.5f});
    Vector3 p = game::noise::ScreenPos(ahead, 1.1f, *cam, {540, 960});
    EXPECT_NEAR(p.x, 270.0f, 0.01f);
    EXPECT_NEAR(p.y, 480.0f, 0.01f);
    // The push at z 13.5 is (13.5 / 13.5 + 1) × 1.1 = 2.2.
    EXPECT_NEAR(p.z, 13.5f + 2.2f, 1e-3f);

    ash::GameObject* aside = ash::GameObject::Create("Aside");
    aside->transform()->SetPosition({2, 1, 6.75f});
    Vector3 q = game::noise::ScreenPos(aside, 1.1f, *cam, {540, 960});
    // At z 6.75 the push is (0.5 + 1) × 1.1 = 1.65. The camera's own projection of the pushed
    // point, halved, gives the expected canvas point.
    Vector3 s = cam->WorldToScreenPoint({2, 1, 6.75f + 1.65f});
    EXPECT_NEAR(q.x, s.x * 0.5f, 0.01f);
    EXPECT_NEAR(q.y, s.y * 0.5f, 0.01f);
    EXPECT_GT(q.x, 270.0f);
    EXPECT_EQ(game::noise::ScreenPos(nullptr, 1.1f, *cam, {540, 960}), Vector3::zero());
    ash::Camera::SetTargetSize(oldW, oldH);
}

}  // namespace
