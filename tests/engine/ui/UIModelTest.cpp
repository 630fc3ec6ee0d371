#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Overlay.h"
#include "engine/ui/UIModel.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace ash;

namespace {

class UIModelTest : public uitest::UiTest {};

// A 3D object in a panel is handed to the renderer where its rect puts it, between the graphics
// drawn before and after it; what lies below it is 3D content, not interface.
TEST_F(UIModelTest, PlacedByItsRectBetweenTheQuadsBeforeAndAfter) {
    Screen(540, 960);  // half the reference size: 0.5 window pixels per canvas unit
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeImage("Panel", canvas, {0.5f, 0.5f}, {0, 0}, {400, 400})->gameObject();
    GameObject* model = MakeRect("Portrait", panel, {0.5f, 0.5f}, {0, -100}, {10, 10});
    model->AddComponent<UIModel>();
    model->transform()->SetLocalScale({200, 200, 200});
    model->transform()->SetLocalPosition({0, 0, -45});
    MakeImage("Inside", model, {0.5f, 0.5f}, {0, 0}, {50, 50});  // below the model: not drawn as interface
    MakeImage("Badge", panel, {1, 1}, {-10, -10}, {40, 40});

    EventSystem* es = EventSystem::current();
    const auto& quads = es->BuildFrame();
    ASSERT_EQ(es->models().size(), 1u);
    const OverlayModel& m = es->models()[0];
    EXPECT_EQ(m.root, model->instanceId());
    EXPECT_NEAR(m.pivot.x, 270.0f, 0.01f);
    EXPECT_NEAR(m.pivot.y, 480.0f - 50.0f, 0.01f);
    EXPECT_NEAR(m.pixelsPerUnit, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(m.depth, -45.0f);
    EXPECT_EQ(m.afterQuads, 1u);  // after the panel, before the badge
    EXPECT_EQ(quads.size(), 2u);

    // The renderer gets it with the frame's overlay, and it goes with the overlay.
    Frames(1);
    model->GetComponent<UIModel>()->SetEnabled(false);
    es->BuildFrame();
    EXPECT_TRUE(es->models().empty());
    EXPECT_EQ(es->BuildFrame().size(), 3u);  // switched off: its children are interface again
}

TEST_F(UIModelTest, HiddenPanelHandsOverNoModel) {
    Screen(540, 960);
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeImage("Panel", canvas, {0.5f, 0.5f}, {0, 0}, {400, 400})->gameObject();
    MakeRect("Portrait", panel, {0.5f, 0.5f}, {0, 0}, {10, 10})->AddComponent<UIModel>();
    panel->SetActive(false);
    EventSystem::current()->BuildFrame();
    EXPECT_TRUE(EventSystem::current()->models().empty());
}

}  // namespace
