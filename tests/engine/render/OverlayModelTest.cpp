#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Overlay.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelBuilder.h"
#include "tests/engine/render/RenderFixture.h"

using namespace ash;
using rendertest::Luma;

namespace {

constexpr int kW = 540, kH = 960;

OverlayQuad Square(float x0, float y0, float x1, float y1, Color c) {
    OverlayQuad q;
    q.corners[0] = {x0, y0}, q.corners[1] = {x1, y0}, q.corners[2] = {x1, y1}, q.corners[3] = {x0, y1};
    q.color = c;
    return q;
}

// A portrait the interface placed: drawn in the overlay over the quads before it and under those
// after it, at its pivot and size in window pixels, and no longer in the world where it stands.
class OverlayModelTest : public rendertest::RenderTest {};

TEST_F(OverlayModelTest, DrawnBetweenItsQuadsAndNotInTheWorld) {
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    camObj->transform()->SetPosition({0, 6, -8});
    camObj->transform()->LookAt({0, 0, 0});
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>()->lightType = LightType::Directional;
    sun->transform()->SetEulerAngles({50, -30, 0});

    // A white box standing in the camera's view, a 100-pixel cube inside the overlay.
    GameObject* box = GameObject::Create("Portrait");
    auto* r = box->AddComponent<MeshRenderer>();
    r->mesh = BuildBoxMesh({1, 1, 1}, Color::white());
    box->transform()->SetPosition({2.5f, 0.5f, 0});
    Frames(1);
    const Vector3 inWorld = cam->WorldToScreenPoint({2.5f, 0.5f, 0});
    const OverlayImage before = Shot(kW, kH);
    EXPECT_GT(Luma(MeanColor(before, int(inWorld.x) - 4, kH - int(inWorld.y) - 4, int(inWorld.x) + 4, kH - int(inWorld.y) + 4)), 0.2f)
        << "the box shows in the world first";

    box->transform()->SetLocalScale({100, 100, 100});
    Overlay::Add(Square(170, 330, 370, 530, Color::blue()));   // behind the box
    Overlay::Add(Square(330, 490, 370, 530, Color::green()));  // over its corner
    OverlayModel m;
    m.root = box->instanceId();
    m.pivot = {270, 430};
    m.pixelsPerUnit = 1.0f;
    m.afterQuads = 1;
    Overlay::AddModel(m);
    const OverlayImage img = Shot(kW, kH, "overlay_model");
    // Picture rows start at the top.
    auto at = [&](int x, int y, int half = 4) { return MeanColor(img, x - half, kH - y - half, x + half, kH - y + half); };
    const Color centre = at(270, 430), blue = at(180, 340), corner = at(350, 510);
    EXPECT_GT(Luma(centre), 0.3f) << "the box, lit by its own light";
    EXPECT_LT(centre.b - centre.r, 0.3f) << "not the blue quad behind it";
    EXPECT_GT(blue.b, 0.8f);
    EXPECT_GT(corner.g, 0.8f) << "the quad after the model covers it";
    const Color world = MeanColor(img, int(inWorld.x) - 4, kH - int(inWorld.y) - 4, int(inWorld.x) + 4, kH - int(inWorld.y) + 4);
    ASSERT_TRUE(std::abs(inWorld.x - 270) > 120 || std::abs(inWorld.y - 430) > 120);
    EXPECT_LT(Luma(world), 0.1f) << "gone from the world";
    Overlay::Clear();
}

}  // namespace
