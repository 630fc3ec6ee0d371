/*
 * Instantiates the "Canvas" prefab and measures where its rectangles land on the screen. The
 * fixture sets the 1080 × 1920 reference size, then builds a fresh canvas for each test, so a test
 * may move menus without touching the next one. Rectangles are reduced to axis-aligned boxes in
 * window pixels, and the checks on finger size, parked menus, fit and overlap compare those boxes.
 * The parameterized test changes the screen size after the canvas exists and measures again, so
 * its boxes and scale factor must be read after that change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/ui/UI.h"
#include "game/core/GameSetup.h"
#include "tests/support/EngineFixture.h"

namespace {

// Smallest side of anything a finger presses, in reference pixels (1080 × 1920).
constexpr float kTouchTarget = 120;
// Smallest readable glyph size, in window pixels (the 540 × 960 screen is the hard case).
constexpr float kReadablePixels = 14;

struct Box {
    float x0, y0, x1, y1;
    // The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x
    // = 100 and one starting at x = 100 may stand side by side.
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // Half a pixel of rounding is forgiven on each side: x0 = -0.4 still counts as inside, x0 =
    // -0.6 does not.
    bool Inside(float w, float h) const { return x0 >= -0.5f && y0 >= -0.5f && x1 <= w + 0.5f && y1 <= h + 0.5f; }
};

Box ScreenBox(const ash::RectTransform& rt) {
    ash::Vector2 c[4];
    rt.GetScreenCorners(c);
    // Starts from a real corner, not from zeros, which would stretch every box to the screen's
    // origin.
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

std::string PathOf(const ash::Transform* t) {
    std::string p = t->gameObject()->name;
    // Walks up through the parents and puts each name in front, giving "Canvas/MainMenu/..." for a
    // failure message; t itself must not be null.
    for (t = t->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}

// The menus and info panels of the canvas's top level ("MainMenu", "InfoMenuZombie", ...).
bool IsMenu(const std::string& name) { return name.ends_with("Menu") || name.starts_with("InfoMenu"); }

// The screen box of a heads-up element with everything drawn under it (counters and marks stick out).
Box SubtreeBox(ash::Transform* t) {
    // The RectTransform is used without a check, so the caller has to pass over elements that have
    // none.
    Box b = ScreenBox(*t->gameObject()->GetComponent<ash::RectTransform>());
    for (ash::RectTransform* r : t->gameObject()->GetComponentsInChildren<ash::RectTransform>()) {
        Box c = ScreenBox(*r);
        b = {std::min(b.x0, c.x0), std::min(b.y0, c.y0), std::max(b.x1, c.x1), std::max(b.y1, c.y1)};
    }
    return b;
}

class CanvasPrefabTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::RegisterGame();
        ash::Input::SetScreenSize(1080, 1920);
        ash::ContentError err;
        canvasObj = ash::Content::Get().InstantiatePrefab("Canvas", nullptr, err);
        // A fatal failure in SetUp keeps the test body from running, so the tests use canvasObj
        // and canvas unchecked.
        ASSERT_TRUE(canvasObj) << err.Line();
        canvas = canvasObj->GetComponent<ash::Canvas>();
        ASSERT_TRUE(canvas);
    }
    std::vector<ash::Transform*> TopLevel() {
        std::vector<ash::Transform*> out;
        for (int i = 0; i < canvasObj->transform()->childCount(); ++i) out.push_back(canvasObj->transform()->GetChild(i));
        return out;
    }

    ash::GameObject* canvasObj = nullptr;
    ash::Canvas* canvas = nullptr;
};

TEST_F(CanvasPrefabTest, EveryControlIsBigEnoughForAFinger) {
    std::vector<ash::RectTransform*> pressed;
    for (auto* s : canvasObj->GetComponentsInChildren<ash::Selectable>(true)) pressed.push_back(s->GetComponent<ash::RectTransform>());
    for (auto* j : canvasObj->GetComponentsInChildren<ash::FixedJoystick>(true)) pressed.push_back(j->GetComponent<ash::RectTransform>());
    // Without a minimum count, a search that found nothing would let the loop below pass with
    // nothing checked.
    ASSERT_GT(pressed.size(), 40u);
    for (ash::RectTransform* rt : pressed) {
        ASSERT_TRUE(rt);
        Box b = ScreenBox(*rt);
        // The shorter side decides: a control of 300 × 110 fails although it is wide, and 119.5 is
        // the least that passes.
        EXPECT_GE(std::min(b.x1 - b.x0, b.y1 - b.y0), kTouchTarget - 0.5f) << PathOf(rt->transform());
    }
}

TEST_F(CanvasPrefabTest, StartsWithMenusAsideAndAFadeThatLetsTapsThrough) {
    // Menus wait beside the screen until the level parks them (hidden, centred); none may cover the
    // controls in the frames before that.
    for (ash::Transform* t : TopLevel())
        if (IsMenu(t->gameObject()->name)) {
            ASSERT_TRUE(t->gameObject()->GetComponent<ash::RectTransform>()) << PathOf(t);
            EXPECT_TRUE(t->gameObject()->activeSelf()) << "the level finds its parts by path: " << PathOf(t);
            EXPECT_FALSE(ScreenBox(*t->gameObject()->GetComponent<ash::RectTransform>()).Overlaps({0, 0, 1080, 1920})) << PathOf(t);
        }
    ash::Transform* fade = canvasObj->transform()->Find("SceneFadeImage");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade, canvasObj->transform()->GetChild(canvasObj->transform()->childCount() - 1));
    auto* image = fade->gameObject()->GetComponent<ash::Image>();
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->raycastTarget) << "a full-screen fade that catches pointers locks every control";
    EXPECT_EQ(image->color.a, 0.0f);
    Box b = ScreenBox(*fade->gameObject()->GetComponent<ash::RectTransform>());
    // The two halves pin the fade from both sides: Inside keeps it from reaching past the screen,
    // and the size limits keep it from leaving an edge uncovered.
    EXPECT_TRUE(b.Inside(1080, 1920) && b.x1 - b.x0 > 1079 && b.y1 - b.y0 > 1919);
    ash::Transform* episode = fade->Find("EpisodeText");
    ASSERT_TRUE(episode);
    EXPECT_FALSE(episode->gameObject()->activeSelf()) << "only an episode's first level shows its caption";
}

// Window sizes the layout must survive: the reference, its half, a 3:4 tablet, a tall 9:20 phone.
class CanvasOnScreens : public CanvasPrefabTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CanvasOnScreens, ControlsFitWithoutOverlapAndTextsStayReadable) {
    auto [w, h] = GetParam();
    ash::Input::SetScreenSize(w, h);
    std::vector<std::pair<ash::Transform*, Box>> hud;
    for (ash::Transform* t : TopLevel()) {
        const std::string& name = t->gameObject()->name;
        auto* rt = t->gameObject()->GetComponent<ash::RectTransform>();
        // The fade fills the screen, so it would overlap every other element.
        if (!rt || name == "SceneFadeImage") continue;
        if (IsMenu(name)) {
            rt->anchoredPosition.x = 0;  // where the level opens it
            EXPECT_TRUE(ScreenBox(*rt).Inside(static_cast<float>(w), static_cast<float>(h))) << name << " at " << w << "x" << h;
            // Menus open over the heads-up elements, so they are kept out of the overlap list.
            continue;
        }
        Box b = SubtreeBox(t);
        EXPECT_TRUE(b.Inside(static_cast<float>(w), static_cast<float>(h))) << name << " at " << w << "x" << h;
        // Each new box is compared with those already listed, so every pair is tested once.
        for (const auto& [other, ob] : hud) EXPECT_FALSE(b.Overlaps(ob)) << name << " and " << other->gameObject()->name;
        hud.emplace_back(t, b);
    }
    // Elements without a RectTransform are skipped silently above; the count notices when too many
    // drop out.
    EXPECT_GE(hud.size(), 14u);
    float scale = canvas->scaleFactor();
    for (ash::Text* text : canvasObj->GetComponentsInChildren<ash::Text>(true)) {
        // Best fit may shrink a text down to its minimum, so that size is the worst case. At a
        // scale of 0.5, size 28 gives 14 pixels and passes, while 27 gives 13.5 and fails.
        int size = text->resizeTextForBestFit ? text->resizeTextMinSize : text->fontSize;
        EXPECT_GE(size * scale, kReadablePixels) << PathOf(text->transform()) << " at " << w << "x" << h;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasOnScreens,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{540, 960}, std::pair{1536, 2048}, std::pair{1080, 2400}));

}  // namespace
