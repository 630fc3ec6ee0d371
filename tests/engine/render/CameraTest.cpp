#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

struct CameraCase {
    const char* name;
    bool orthographic;
    Vector3 position;
    Vector3 euler;
};

class CameraProjection : public ashtest::EngineTest, public ::testing::WithParamInterface<CameraCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallRendering(true);
        Camera::SetTargetSize(540, 960);
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        cam = g->AddComponent<Camera>();
        cam->orthographic = GetParam().orthographic;
        cam->orthographicSize = 8;
        cam->fieldOfView = 50;
        g->transform()->SetPosition(GetParam().position);
        g->transform()->SetEulerAngles(GetParam().euler);
    }
    void TearDown() override {
        Camera::SetTargetSize(0, 0);
        EngineTest::TearDown();
    }
    Camera* cam = nullptr;
};

TEST_P(CameraProjection, ScreenPointsAndRaysAgree) {
    Transform* t = cam->transform();
    // A point straight ahead lands in the middle of the screen.
    Vector3 ahead = t->position() + t->forward() * 10.0f;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 270, 0.5f);
    EXPECT_NEAR(s.y, 480, 0.5f);
    EXPECT_NEAR(s.z, 10, 1e-3f);
    // The camera's right is the screen's right and its up the screen's up: the picture is not mirrored.
    EXPECT_GT(cam->WorldToScreenPoint(ahead + t->right()).x, s.x + 1);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + t->up()).y, s.y + 1);
    // A ray through the screen point of a world point passes through that point, and the point
    // at its depth under that screen point is the world point again.
    for (Vector3 p : {Vector3{1.5f, 0, 2}, Vector3{-2, 0.5f, 4}, Vector3{0.3f, 1.7f, -1}}) {
        Vector3 sp = cam->WorldToScreenPoint(p);
        ASSERT_GT(sp.z, 0) << "test point behind the camera";
        CameraRay r = cam->ScreenPointToRay({sp.x, sp.y});
        Vector3 toP = p - r.origin;
        float along = Vector3::Dot(toP, r.direction);
        EXPECT_LT((r.origin + r.direction * along - p).magnitude(), 1e-3f);
        EXPECT_LT((cam->ScreenToWorldPoint(sp) - p).magnitude(), 1e-3f);
        Vector3 vp = cam->WorldToViewportPoint(p);
        EXPECT_LT((cam->ViewportToWorldPoint(vp) - p).magnitude(), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraProjection,
                         ::testing::Values(CameraCase{"Perspective", false, {0, 1, -10}, {0, 0, 0}},
                                           CameraCase{"TopDown", false, {0, 17, -5}, {72, 0, 0}},
                                           CameraCase{"Turned", false, {3, 4, -2}, {20, 35, 0}},
                                           CameraCase{"Orthographic", true, {0, 20, 0}, {90, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

using CameraMain = ashtest::EngineTest;

TEST_F(CameraMain, TopDownCameraShowsTheLevelTheRightWayRound) {
    InstallRendering(true);
    Camera::SetTargetSize(540, 960);
    GameObject* g = GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    Camera* cam = g->AddComponent<Camera>();
    g->transform()->SetPosition({0, 17, -5});
    g->transform()->SetEulerAngles({72, 0, 0});
    EXPECT_EQ(Camera::main(), cam);
    // Looking down with +z up the screen: +x is to the right, as on the level map.
    EXPECT_GT(cam->WorldToScreenPoint({3, 0, 0}).x, cam->WorldToScreenPoint({-3, 0, 0}).x);
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 5}).y, cam->WorldToScreenPoint({0, 0, -5}).y);
    EXPECT_NEAR(cam->aspect(), 540.0f / 960.0f, 1e-5f);
    g->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera::SetTargetSize(0, 0);
}

}  // namespace
