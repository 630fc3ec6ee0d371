/*
 * Draws scenes off screen and judges the result by the mean colour of small patches, with loose
 * thresholds in place of stored reference images. Each test builds the sample level, runs frames
 * or seconds so that the scene has updated, changes what it needs and takes a picture with Shot.
 * World points are then turned into picture positions through the level's camera, so the camera
 * and the objects must not move between the shot and the lookup. Where two shots are compared, no
 * frame runs between them, and only the deliberate change can alter the picture.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Overlay.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/ModelBuilder.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/render/SampleScene.h"

using namespace ash;
using rendertest::Luma;

namespace {

// At flips rows with this height, so a picture of another height would be sampled in the wrong
// place.
constexpr int kPictureW = 540, kPictureH = 960;

class PictureTest : public rendertest::RenderTest {
protected:
    // The mean colour of a square of `r` pixels around where a world point shows.
    Color At(const OverlayImage& img, Camera* cam, Vector3 world, int r = 6) {
        // The point is only projected: if something stands in front of it, that is what gets
        // sampled.
        Vector3 s = cam->WorldToScreenPoint(world);
        // Screen y counts up from the bottom and picture rows down from the top, so a screen y of
        // 900 is row 60.
        int x = int(s.x), y = kPictureH - int(s.y);
        return MeanColor(img, x - r, y - r, x + r, y + r);
    }
};

TEST_F(PictureTest, LitLevelShowsFloorWallsFurnitureCharactersAndTheViewCone) {
    sample::Level L = sample::Build(false);
    Frames(30);
    OverlayImage img = Shot(kPictureW, kPictureH, "lit-level");
    Camera* cam = L.camera;
    // The floor in the open is light grey; the zombie's cone tints it red where it lies.
    Color floor = At(img, cam, {-1.5f, 0, -6.5f});
    EXPECT_GT(Luma(floor), 0.45f);
    Transform* z = L.zombies[0]->transform();
    // The zombie faces -z from (0.5, 0, 0.5), which puts this point at about z = -1.7, well within
    // the cone's radius of 3.5.
    Vector3 inCone = z->position() + z->forward() * 2.2f;
    Color cone = At(img, cam, inCone);
    EXPECT_GT(cone.r - cone.g, 0.15f) << "cone " << cone.r << " " << cone.g << " " << cone.b;
    // The cone opens 45 degrees to each side, so this far ahead it reaches only about 2 to the
    // side; 2.6 is bare floor.
    Color beside = At(img, cam, inCone + Vector3{2.6f, 0, 0});
    EXPECT_LT(beside.r - beside.g, 0.08f);
    // The vending machine's red body, the survivor's red cap and the zombie's green skin show.
    Color vending = At(img, cam, {3.8f, 1.8f, -1.5f}, 3);
    EXPECT_GT(vending.r, vending.g + 0.2f);
    Color cap = At(img, cam, L.survivors[0]->transform()->Find(HumanoidBones::kHead)->position() + Vector3{0, 0.28f, 0}, 2);
    EXPECT_GT(cap.r, cap.g + 0.2f);
    Color zombieHead = At(img, cam, L.zombies[0]->transform()->Find(HumanoidBones::kHead)->position() + Vector3{0, 0.26f, 0}, 2);
    EXPECT_GT(zombieHead.g, zombieHead.b);
    // A wall top is bluish grey, not floor-coloured.
    Color wall = At(img, cam, {-2.75f, 2.6f, 2}, 3);
    // The wall's own colour has 30 of 255 more blue than red, while both floor colours have
    // slightly less blue than red.
    EXPECT_GT(wall.b, wall.r + 0.05f);
}

TEST_F(PictureTest, DarkLevelIsDarkExceptAroundTheCarriedLight) {
    sample::Level L = sample::Build(true);
    Frames(30);
    OverlayImage img = Shot(kPictureW, kPictureH, "dark-level");
    Camera* cam = L.camera;
    Vector3 survivor = L.survivors[0]->transform()->position();
    float nearLight = Luma(At(img, cam, survivor + Vector3{0.8f, 0, 0.8f}, 10));
    EXPECT_GT(nearLight, 0.25f);
    int dark = 0, total = 0;
    // Looks at one pixel in seven, four bytes each. A row of 540 is not a multiple of 7, so the
    // sampled columns shift from row to row.
    for (size_t i = 0; i < img.rgba.size(); i += 4 * 7, ++total)
        if (0.299f * img.rgba[i] + 0.587f * img.rgba[i + 1] + 0.114f * img.rgba[i + 2] < 0.12f * 255) ++dark;
    EXPECT_GT(dark, total * 7 / 10) << "most of a dark level is near black";
    EXPECT_LT(Luma(At(img, cam, {-2.5f, 0, 6.5f}, 10)), 0.06f);  // far from the light
    // The lantern switched off leaves the level black.
    L.survivors[0]->transform()->Find(std::string(HumanoidBones::kLeftHand) + "/Lantern/Light")->gameObject()->SetActive(false);
    OverlayImage off = Shot(kPictureW, kPictureH);
    EXPECT_LT(Luma(At(off, cam, survivor + Vector3{0.8f, 0, 0.8f}, 10)), 0.08f);
}

TEST_F(PictureTest, OverlayIsDrawnLastInOrderThenCleared) {
    sample::Build(false);
    // Runs before the quads are added, because a frame after that would clear them before the
    // shot.
    Frames(1);
    OverlayQuad back, front;
    back.corners[0] = {10, 10}, back.corners[1] = {110, 10}, back.corners[2] = {110, 110}, back.corners[3] = {10, 110};
    back.color = Color::blue();
    front = back;
    // Only the left edge moves, from 10 to 60, so the front quad covers the right half of the back
    // one. Drawn in the wrong order, the right patch would be blue.
    front.corners[0] = {60, 10}, front.corners[3] = {60, 110};
    front.color = Color::green();
    Overlay::Add(back);
    Overlay::Add(front);
    OverlayImage img = Shot(kPictureW, kPictureH);
    Color left = MeanColor(img, 20, kPictureH - 100, 50, kPictureH - 20), right = MeanColor(img, 70, kPictureH - 100, 100, kPictureH - 20);
    EXPECT_GT(left.b, 0.9f);
    EXPECT_GT(right.g, 0.9f);
    Frames(1);  // the frame's render phase clears what was added
    EXPECT_TRUE(Overlay::Quads().empty());
}

TEST_F(PictureTest, SwitchedOffRenderersAndLightsDisappear) {
    sample::Level L = sample::Build(false);
    Frames(2);
    // Taken once and used for both shots, since swapping the head leaves the bone in place.
    Vector3 head = L.survivors[0]->transform()->Find(HumanoidBones::kHead)->position() + Vector3{0, 0.28f, 0};
    Color before = At(Shot(kPictureW, kPictureH), L.camera, head, 2);
    ShowHeadVariant(*L.survivors[0], "head_52_worker_A");  // the yellow hard hat
    Color after = At(Shot(kPictureW, kPictureH), L.camera, head, 2);
    EXPECT_GT(before.r - before.g, 0.2f);
    EXPECT_GT(after.g, 0.5f);
    // Both sources have to go: with the sun alone off, ambient light could still show the floor.
    L.sun->SetActive(false);
    RenderSettings::ambientLight = Color::black();
    EXPECT_LT(Luma(At(Shot(kPictureW, kPictureH), L.camera, {-1.5f, 0, -6.5f})), 0.02f);
}

}  // namespace

namespace {

TEST_F(PictureTest, GlowSpritesAndParticlesShowWhereTheyAre) {
    sample::Level L = sample::Build(true);
    // The lantern would otherwise light the floor and blur what the sprite and particles show by
    // themselves.
    L.survivors[0]->transform()->Find(std::string(HumanoidBones::kLeftHand) + "/Lantern")->gameObject()->SetActive(false);
    // A lamp's glow far from any light, and a burst of blood on the floor elsewhere.
    GameObject* lamp = GameObject::Create("LampGlow");
    lamp->transform()->SetPosition({-2.5f, 2.0f, 5.5f});
    auto* glow = lamp->AddComponent<SpriteRenderer>();
    glow->sprite = NamedImage("glow");
    glow->color = Color{1.0f, 0.85f, 0.5f, 1};
    glow->size = {1.5f, 1.5f};
    glow->additive = true;
    GameObject* fx = GameObject::Create("Blood");
    fx->transform()->SetPosition({2.0f, 0.3f, -2.0f});
    fx->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 60;
    ps->startSpeed = 1.5f;
    ps->startSize = 0.25f;
    ps->endSize = 0.2f;
    ps->startColor = ps->endColor = Color{0.8f, 0.05f, 0.05f, 1};
    // Ten times the half second that is run below, so the burst's drops are still alive in the
    // picture.
    ps->startLifetime = 5;
    ps->additive = false;
    Seconds(0.5f);
    OverlayImage img = Shot(kPictureW, kPictureH, "glow-and-particles");
    Color atGlow = At(img, L.camera, lamp->transform()->position(), 5);
    // A point on the floor, outside the sprite's half width of 0.75; it must stay dark although
    // the glow is bright.
    Color besideGlow = At(img, L.camera, lamp->transform()->position() + Vector3{1.8f, -2.0f, 0}, 5);
    EXPECT_GT(Luma(atGlow), 0.5f);
    EXPECT_LT(Luma(besideGlow), 0.1f);
    // The drops have landed around the emitter: the floor there is red in the dark.
    float reddest = 0;
    // One clearly red drop is enough, as others may be hidden or cover too few pixels. With no
    // particles the value stays 0 and the test fails.
    for (const auto& p : ps->particles()) {
        Color c = At(img, L.camera, p.position, 1);
        reddest = std::max(reddest, c.r - c.g);
    }
    EXPECT_GT(reddest, 0.3f);
}

}  // namespace
