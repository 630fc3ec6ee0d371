/*
 * Drives the interface in tests with no real window and can paint what it would show. Set-up
 * clears input, fixes a 1080 × 1920 screen, adds the step that turns queued input into frame
 * state, then installs the interface. The gesture helpers queue one event and step one frame, so
 * the frame has run with that event by the time they return. The rasterizer is separate from the
 * fixture: it splits each overlay quad into two triangles and blends them on the CPU, in list
 * order, over a plain background.
 */
#include "tests/engine/ui/UiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace ash;

namespace uitest {

namespace {
// What the window layer does first in every frame: queued input becomes the frame's state.
struct InputStep final : Subsystem {
    // The very low order puts this step ahead of the interface, which would otherwise react to the
    // input of the frame before.
    InputStep() { order = -1000; }
    void BeginFrame() override { Input::BeginFrame(); }
};
}  // namespace

void UiTest::SetUp() {
    EngineTest::SetUp();
    // Input is static state, so it is reset here and again in TearDown; a button left down by one
    // test would otherwise still be held in the next.
    Input::Reset();
    Input::SetScreenSize(1080, 1920);
    Engine::Get().AddSubsystem(std::make_shared<InputStep>());
    InstallUI();
}

void UiTest::TearDown() {
    Overlay::Clear();
    Input::Reset();
    EngineTest::TearDown();
}

GameObject* UiTest::MakeCanvas(float match) {
    GameObject* g = GameObject::Create("Canvas");
    g->AddComponent<Canvas>();
    g->AddComponent<CanvasScaler>()->matchWidthOrHeight = match;
    return g;
}

GameObject* UiTest::MakeRect(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* g = GameObject::Create(name, parent->transform());
    auto* rt = g->AddComponent<RectTransform>();
    rt->SetAnchor(anchor);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return g;
}

Image* UiTest::MakeImage(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size, Color color) {
    auto* img = MakeRect(name, parent, anchor, pos, size)->AddComponent<Image>();
    img->color = color;
    return img;
}

void UiTest::MouseDown(Vector2 p) {
    Input::PointerButton(0, true, p);
    Frames(1);
}
void UiTest::MouseMove(Vector2 p) {
    Input::PointerMoved(p);
    Frames(1);
}
void UiTest::MouseUp(Vector2 p) {
    Input::PointerButton(0, false, p);
    Frames(1);
}
void UiTest::Touch(int finger, TouchPhase phase, Vector2 p) {
    Input::TouchEvent(finger, phase, p);
    Frames(1);
}

Vector2 UiTest::CenterOf(GameObject* g) {
    Vector2 c[4];
    // Corners 0 and 2 lie opposite each other, so their mean is the centre even of a turned
    // rectangle: (100, 200) and (300, 260) give (200, 230).
    g->GetComponent<RectTransform>()->GetScreenCorners(c);
    return (c[0] + c[2]) * 0.5f;
}

namespace {
// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line from a
// to b the point lies. For (0,0), (4,0), (0,3) it is 4 * 3 - 0 = 12.
float Edge(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// One triangle with barycentric uvs, nearest texel, straight-alpha "over" blending.
void Tri(OverlayImage& out, const OverlayQuad& q, int i0, int i1, int i2) {
    Vector2 a = q.corners[i0], b = q.corners[i1], c = q.corners[i2];
    float area = Edge(a, b, c);
    // A triangle squeezed to a line covers no pixel, and its area would be a division by zero
    // below.
    if (std::fabs(area) < 1e-6f) return;
    // The bounding box is cut to the picture, which keeps the writes below inside the buffer. For
    // a quad wholly outside, the low bound ends up above the high one and the loops do not run.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(out.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(out.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const OverlayImage* img = q.image.get();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Pixel centres nudged off shared edges, so that a pixel on a seam is drawn once.
            Vector2 p{x + 0.5f + 1e-3f, y + 0.5f + 2e-3f};
            // Dividing by the signed area makes the weights positive inside for either winding, so
            // mirrored quads are drawn too. Each weight belongs to the corner opposite its edge,
            // and the three add up to 1.
            float w0 = Edge(b, c, p) / area, w1 = Edge(c, a, p) / area, w2 = Edge(a, b, p) / area;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // A quad without an image keeps this white texel and so shows its plain colour.
            Color tex = Color::white();
            if (img && img->width > 0) {
                float u = q.uv[i0].x * w0 + q.uv[i1].x * w1 + q.uv[i2].x * w2;
                float v = q.uv[i0].y * w0 + q.uv[i1].y * w1 + q.uv[i2].y * w2;
                // A coordinate of exactly 1 would land one past the last texel: with a width of 64
                // it gives 64, which is clamped to 63.
                int tx = std::clamp(static_cast<int>(u * img->width), 0, img->width - 1);
                int ty = std::clamp(static_cast<int>(v * img->height), 0, img->height - 1);
                const uint8_t* t = &img->rgba[(static_cast<size_t>(ty) * img->width + tx) * 4];
                tex = Color(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
            }
            Color s = tex * q.color;
            if (s.a <= 0) continue;
            // Window rows count from the bottom, picture rows from the top.
            uint8_t* d = &out.rgba[(static_cast<size_t>(out.height - 1 - y) * out.width + x) * 4];
            float col[3] = {s.r, s.g, s.b};
            // White at alpha 0.5 over black gives 0.5 * 255 = 127.5, stored as 127.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(std::clamp(col[k] * s.a + d[k] / 255.0f * (1 - s.a), 0.0f, 1.0f) * 255);
            d[3] = 255;
        }
}
}  // namespace

OverlayImage Rasterize(const std::vector<OverlayQuad>& quads, int w, int h, Color bg) {
    OverlayImage out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        // Channels are expected between 0 and 1, since nothing clamps them before the cast.
        out.rgba[i] = static_cast<uint8_t>(bg.r * 255);
        out.rgba[i + 1] = static_cast<uint8_t>(bg.g * 255);
        out.rgba[i + 2] = static_cast<uint8_t>(bg.b * 255);
        out.rgba[i + 3] = 255;
    }
    for (const OverlayQuad& q : quads) {
        // The two triangles share the diagonal from corner 0 to corner 2, so the corners have to
        // run round the quad in order.
        Tri(out, q, 0, 1, 2);
        Tri(out, q, 0, 2, 3);
    }
    return out;
}

bool SavePng(const OverlayImage& img, const std::string& path) {
    // The last argument is the byte length of a row: four channels per pixel and no padding. stb
    // returns 0 when writing fails.
    return stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4) != 0;
}

std::string PictureDir() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ashfallow-ui-pictures";
    // A folder that already exists is no error; one that cannot be made throws, as no error code
    // is passed.
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace uitest
