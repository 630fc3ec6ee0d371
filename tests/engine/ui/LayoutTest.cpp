/*
 * Checks where interface elements end up on screen and which quads they are drawn as: anchors and
 * scaling at several window sizes, sibling order, group fading, partly filled and sliced images,
 * and an animated counter. Most tests build a canvas and ask the event system's BuildFrame for the
 * quad list, then measure its corners and colours without looking at rendered pixels.
 * CoveredFraction and Covers do the measuring for filled images, one by total area and one by
 * single points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimationSystem.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace ash;

namespace {

struct ScreenCase {
    int w, h;
    // Weighs the two ratios of window to 1080 x 1920 reference size: 0 takes the width ratio, 1
    // the height ratio, and 0.5 their geometric mean, about 1.232 for 1536 x 2048.
    float match;
    float scale;  // expected window pixels per reference pixel
};

class LayoutOnScreen : public uitest::UiTest, public ::testing::WithParamInterface<ScreenCase> {};

void ExpectNear(Vector2 got, Vector2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

TEST_P(LayoutOnScreen, AnchorsPivotsAndScaleLandWhereExpected) {
    const ScreenCase& c = GetParam();
    Screen(c.w, c.h);
    GameObject* canvas = MakeCanvas(c.match);
    const float s = c.scale, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
    // An assertion that stops the test, because every position below is worked out from this
    // scale.
    ASSERT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-4f);

    // Top-right corner button, 20 in and 30 down.
    auto* corner = MakeRect("Corner", canvas, {1, 1}, {-20, -30}, {200, 100})->GetComponent<RectTransform>();
    Vector2 k[4];
    // Corners come in order round the rectangle, starting at the bottom left, so index 0 is the
    // bottom-left and 2 the top-right one.
    corner->GetScreenCorners(k);
    ExpectNear(k[2], {W - 20 * s, H - 30 * s}, "corner top-right");
    ExpectNear(k[0], {W - 220 * s, H - 130 * s}, "corner bottom-left");

    // Bottom strip stretched across with 10-unit side insets, 150 high.
    GameObject* stripObj = MakeRect("Strip", canvas, {0.5f, 0}, {}, {0, 150});
    auto* strip = stripObj->GetComponent<RectTransform>();
    strip->anchorMin = {0, 0};
    strip->anchorMax = {1, 0};
    strip->pivot = {0.5f, 0};
    // Along a stretched axis the size is added to the span between the anchors, so -20 makes the
    // strip 20 units narrower than the canvas; the centred pivot splits that into 10 on each side.
    strip->sizeDelta = {-20, 150};
    strip->GetScreenCorners(k);
    ExpectNear(k[0], {10 * s, 0}, "strip bottom-left");
    ExpectNear(k[2], {W - 10 * s, 150 * s}, "strip top-right");

    // A child centred in the strip, doubled and turned a quarter (counter-clockwise).
    auto* knob = MakeRect("Knob", stripObj, {0.5f, 0.5f}, {0, 0}, {40, 20})->GetComponent<RectTransform>();
    knob->transform()->SetLocalScale({2, 2, 1});
    knob->transform()->SetLocalEulerAngles({0, 0, 90});
    knob->GetScreenCorners(k);
    // The strip is 150 units high and sits on the bottom edge, so its middle is 75 units up.
    Vector2 centre{W * 0.5f, 75 * s};
    ExpectNear((k[0] + k[2]) * 0.5f, centre, "knob centre");
    // The local bottom-left (−40, −20 after scaling) turns to (+20·2, −40·2)/2 → (20, −40) units.
    ExpectNear(k[0], centre + Vector2{40 * s, -80 * s} * 0.5f, "knob turned corner");
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutOnScreen,
                         ::testing::Values(ScreenCase{1080, 1920, 0.5f, 1.0f}, ScreenCase{540, 960, 0.5f, 0.5f},
                                           // 3:4: width ratio 1.4222, height ratio 1.0667
                                           ScreenCase{1536, 2048, 0.0f, 1536.0f / 1080}, ScreenCase{1536, 2048, 1.0f, 2048.0f / 1920},
                                           ScreenCase{1536, 2048, 0.5f, std::sqrt(1536.0f / 1080 * 2048.0f / 1920)}));

using Layout = uitest::UiTest;

TEST_F(Layout, SiblingOrderIsDrawingOrderAndCanBeChanged) {
    GameObject* canvas = MakeCanvas();
    Image* back = MakeImage("Back", canvas, {0.5f, 0.5f}, {}, {100, 100}, Color::red());
    MakeImage("Front", canvas, {0.5f, 0.5f}, {}, {100, 100}, Color::blue());
    Frames(1);
    auto& quads = EventSystem::current()->BuildFrame();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, Color::red());
    EXPECT_EQ(quads[1].color, Color::blue());
    back->transform()->SetAsLastSibling();
    auto& again = EventSystem::current()->BuildFrame();
    EXPECT_EQ(again[1].color, Color::red());
    // Rendering hands the same list to the overlay, and hidden objects draw nothing.
    back->gameObject()->SetActive(false);
    // Drops what the earlier frame left in the overlay, so the single quad counted below comes
    // from the next frame.
    Overlay::Clear();
    Frames(1);
    ASSERT_EQ(Overlay::Quads().size(), 1u);
    EXPECT_EQ(Overlay::Quads()[0].color, Color::blue());
}

TEST_F(Layout, CanvasGroupAlphaFadesEverythingBelow) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {0.5f, 0.5f}, {}, {300, 300});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage("Inside", panel, {0.5f, 0.5f}, {}, {100, 100}, Color(1, 1, 1, 0.8f));
    auto& quads = EventSystem::current()->BuildFrame();
    ASSERT_EQ(quads.size(), 1u);
    // The group's alpha multiplies the image's own: 0.5 * 0.8 = 0.4. The panel has no image and
    // adds no quad.
    EXPECT_NEAR(quads[0].color.a, 0.4f, 1e-5f);
}

// Covered area of the quads (shoelace), as a fraction of a w × h rectangle.
float CoveredFraction(const std::vector<OverlayQuad>& quads, float w, float h) {
    float area = 0;
    for (const OverlayQuad& q : quads) {
        float a = 0;
        for (int i = 0; i < 4; ++i) {
            Vector2 p = q.corners[i], n = q.corners[(i + 1) % 4];
            a += p.x * n.y - n.x * p.y;
        }
        // The absolute value is taken per quad, so quads wound in opposite directions do not
        // cancel each other.
        area += std::fabs(a) * 0.5f;
    }
    return area / (w * h);
}

struct FillCase {
    Image::FillMethod method;
    int origin;
    float amount;
    float covered;
    // A negative x means there is no such point, as when nothing is filled.
    Vector2 inside;   // a point (fraction of the rect) that must be covered
    Vector2 outside;  // and one that must not
};

class FilledImage : public uitest::UiTest, public ::testing::WithParamInterface<FillCase> {};

// A point is inside a convex quad when it lies on the same side of all four edges, whichever way
// the quad is wound. For a quad over x 0..100, a point at x = 160 is to the right of one edge and
// to the left of the others, so both counts rise and it is outside. Points on an edge count as
// covered, and a repeated corner adds to neither count, so triangles stored as quads work too.
bool Covers(const std::vector<OverlayQuad>& quads, Vector2 p) {
    for (const OverlayQuad& q : quads) {
        int pos = 0, neg = 0;
        for (int i = 0; i < 4; ++i) {
            Vector2 a = q.corners[i], b = q.corners[(i + 1) % 4];
            float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            pos += c > 1e-4f;
            neg += c < -1e-4f;
        }
        if (pos == 0 || neg == 0) return true;
    }
    return false;
}

TEST_P(FilledImage, ShowsTheFilledShareFromItsOrigin) {
    const FillCase& c = GetParam();
    GameObject* canvas = MakeCanvas();
    // Placed at the window's origin with the canvas at scale 1, so a fraction of the rectangle
    // times 400 or 200 is directly a window position.
    Image* img = MakeImage("Bar", canvas, {0, 0}, {0, 0}, {400, 200});
    img->sprite = SpriteLibrary::Find("White");
    img->imageType = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    auto quads = EventSystem::current()->BuildFrame();
    EXPECT_NEAR(CoveredFraction(quads, 400, 200), c.covered, 1e-3f);
    if (c.inside.x >= 0) {
        EXPECT_TRUE(Covers(quads, {c.inside.x * 400, c.inside.y * 200}));
    }
    EXPECT_FALSE(Covers(quads, {c.outside.x * 400, c.outside.y * 200}));
}

// Origin 0 starts at the left or bottom and 1 at the right or top; for radial fills 0 is the
// bottom and 2 the top. Horizontal from 0 with 0.25 fills x 0..100, so the point at 40 is covered
// and the one at 160 is not. The full fill leaves nothing uncovered inside, so its outside point
// lies beyond the rectangle.
INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImage,
    ::testing::Values(FillCase{Image::FillMethod::Horizontal, 0, 0.25f, 0.25f, {0.1f, 0.5f}, {0.4f, 0.5f}},
                      FillCase{Image::FillMethod::Horizontal, 1, 0.25f, 0.25f, {0.9f, 0.5f}, {0.6f, 0.5f}},
                      FillCase{Image::FillMethod::Vertical, 0, 0.5f, 0.5f, {0.5f, 0.2f}, {0.5f, 0.8f}},
                      FillCase{Image::FillMethod::Vertical, 1, 0.5f, 0.5f, {0.5f, 0.8f}, {0.5f, 0.2f}},
                      // Radial from the bottom, clockwise: a quarter covers the lower-left quadrant.
                      FillCase{Image::FillMethod::Radial360, 0, 0.25f, 0.25f, {0.2f, 0.2f}, {0.8f, 0.2f}},
                      FillCase{Image::FillMethod::Radial360, 2, 0.5f, 0.5f, {0.8f, 0.5f}, {0.2f, 0.5f}},
                      FillCase{Image::FillMethod::Radial360, 0, 1.0f, 1.0f, {0.9f, 0.9f}, {1.5f, 1.5f}},
                      FillCase{Image::FillMethod::Horizontal, 0, 0.0f, 0.0f, {-1, -1}, {0.5f, 0.5f}}));

TEST_F(Layout, NativeSizeAndSlicedBordersFollowTheSprite) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Button", canvas, {0.5f, 0.5f}, {}, {10, 10});
    img->sprite = SpriteLibrary::Find("UISprite");
    ASSERT_TRUE(img->sprite);
    img->SetNativeSize();
    EXPECT_EQ(img->GetComponent<RectTransform>()->sizeDelta, (Vector2{64, 64}));

    img->GetComponent<RectTransform>()->sizeDelta = {400, 120};
    img->imageType = Image::Type::Sliced;
    auto quads = EventSystem::current()->BuildFrame();
    // A sliced image is drawn as a 3 x 3 grid whose corners keep their size while the rest
    // stretches: at 400 x 120 the middle cell is 352 x 72.
    ASSERT_EQ(quads.size(), 9u);
    // The bottom-left cell keeps the 24-pixel border whatever the size.
    EXPECT_NEAR(quads[0].corners[1].x - quads[0].corners[0].x, 24, 1e-3f);
    EXPECT_NEAR(quads[0].corners[3].y - quads[0].corners[0].y, 24, 1e-3f);
    EXPECT_NEAR(CoveredFraction(quads, 400, 120), 1.0f, 1e-3f);
}

}  // namespace

namespace {

TEST_F(Layout, CoinCounterAnimationSwellsTheCounterOnGetCoin) {
    InstallAnimation();
    GameObject* canvas = MakeCanvas();
    Image* coins = MakeImage("Coins", canvas, {0.5f, 0.5f}, {}, {200, 100});
    auto* anim = coins->gameObject()->AddComponent<Animator>();
    ASSERT_TRUE(anim->SetController("CoinCounter"));
    Frames(1);
    // Measures the width as drawn, so a change of scale by the animation shows up, which the
    // rectangle's own size would not reveal. An empty quad list gives 0 and fails the checks.
    auto width = [] {
        const auto& q = EventSystem::current()->BuildFrame();
        return q.empty() ? 0.0f : q[0].corners[1].x - q[0].corners[0].x;
    };
    EXPECT_NEAR(width(), 200, 200 * 0.07f);  // breathing gently
    anim->SetTrigger("getCoin");
    Seconds(0.15f);  // half-way through the 0.3 s bump
    EXPECT_GT(width(), 240);
    // Well past the end of the bump, so the counter must have returned to its idle motion, within
    // 14 pixels of 200, without another trigger.
    Seconds(0.5f);
    EXPECT_NEAR(width(), 200, 200 * 0.07f);
}

}  // namespace
