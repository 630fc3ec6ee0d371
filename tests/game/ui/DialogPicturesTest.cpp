/*
 * Lays out a dialogue panel of plain boxes and text, without loading a story level, and uses it in
 * two ways. One test puts the dialogue and speaker texts of each language into the panel's labels
 * and compares the measured size with the room they have. The other switches language, takes the
 * interface's quads for a frame, paints them in software and saves a PNG for a person to look at;
 * it checks only that the file was written. Both build the panel once and then reuse its two
 * labels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Overlay.h"
#include "engine/render/Image.h"
#include "engine/ui/UI.h"
#include "game/ui/Localization.h"
#include "tests/support/EngineFixture.h"

using namespace ash;
using game::Localization;
using game::Txt;

namespace {

// The dialogue panel as the story levels show it, in 1080 × 1920 canvas units: a dark band over the
// lower part of the screen, the portrait frame on the left, the speaker's name and the line beside it.
constexpr Vector2 kPanelSize{1040, 480};
constexpr Vector2 kFrameSize{290, 290};
// This and kLineSize serve both as the label sizes in Build and as the limits in the fit test, so
// changing one moves the layout and the check together.
constexpr Vector2 kNameSize{680, 70};
constexpr Vector2 kLineSize{680, 360};
constexpr int kNameFont = 50;
constexpr int kLineFont = 40;

struct Panel {
    Text* name = nullptr;
    Text* line = nullptr;
};

// Overlay quads to a picture, rows from the top, straight-alpha "over" blending; enough for
// looking at interface pictures in review.
OverlayImage Rasterize(const std::vector<OverlayQuad>& quads, int w, int h) {
    OverlayImage out;
    out.width = w;
    out.height = h;
    std::vector<uint8_t>& px = out.rgba;
    px.resize(static_cast<size_t>(w) * h * 4);
    // An opaque dark background; blending below writes only the three colour bytes, so alpha stays
    // 255.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 34, px[i + 1] = 38, px[i + 2] = 44, px[i + 3] = 255;
    // Twice the signed area of triangle a, b, p; the sign tells on which side of the line a-b the
    // point lies.
    auto edge = [](Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    for (const OverlayQuad& q : quads)
        for (auto [i0, i1, i2] : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
            Vector2 a = q.corners[i0], b = q.corners[i1], c = q.corners[i2];
            float area = edge(a, b, c);
            // A triangle without area covers no pixel and would make the weights divide by zero.
            if (std::fabs(area) < 1e-6f) continue;
            // The bounding box is cut to the picture; a triangle wholly outside leaves the start
            // above the end, and the loops do not run.
            int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))), x1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
            int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))), y1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // The pixel centre, nudged unevenly so that it rarely falls exactly on the
                    // diagonal shared by the two triangles. Zero weights count as inside, so such
                    // a point would be blended twice and show as a seam on translucent quads.
                    Vector2 p{x + 0.5f + 1e-3f, y + 0.5f + 2e-3f};
                    // Dividing by the signed area makes the weights positive inside for either
                    // winding; they add up to 1 and also interpolate the texture coordinates.
                    float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    Color s = q.color;
                    if (const OverlayImage* img = q.image.get(); img && img->width > 0) {
                        float u = q.uv[i0].x * w0 + q.uv[i1].x * w1 + q.uv[i2].x * w2;
                        float v = q.uv[i0].y * w0 + q.uv[i1].y * w1 + q.uv[i2].y * w2;
                        // Nearest texel; the clamp matters at the far edge, where u = 1 in an
                        // image 10 wide gives 10 and must become 9.
                        int tx = std::clamp(int(u * img->width), 0, img->width - 1), ty = std::clamp(int(v * img->height), 0, img->height - 1);
                        const uint8_t* t = &img->rgba[(size_t(ty) * img->width + tx) * 4];
                        s = s * Color(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
                    }
                    if (s.a <= 0) continue;
                    // Quad coordinates have y pointing up while rows run from the top, so y = 0
                    // lands in row h - 1.
                    uint8_t* d = &px[(size_t(h - 1 - y) * w + x) * 4];
                    float col[3] = {s.r, s.g, s.b};
                    // The result is cut, not rounded: white at alpha 0.5 over 34 gives 144.5,
                    // stored as 144.
                    for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::clamp(col[k] * s.a + d[k] / 255.0f * (1 - s.a), 0.0f, 1.0f) * 255);
                }
        }
    return out;
}

class DialogPictures : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        // The same size is passed to Rasterize, so one screen unit is one pixel of the picture.
        Input::SetScreenSize(1080, 1920);
        InstallUI();
    }
    void TearDown() override {
        Overlay::Clear();
        Input::Reset();
        // The language outlives a test, and the picture test ends on German, so it is put back for
        // whatever runs next.
        Localization::SetLanguage("English", false);
        EngineTest::TearDown();
    }

    static GameObject* Rect(const char* name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->SetAnchor(anchor);
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g;
    }
    static Text* Label(GameObject* g, int size, Color color, FontStyle style) {
        auto* t = g->AddComponent<Text>();
        t->fontSize = size;
        t->color = color;
        t->fontStyle = style;
        t->alignment = TextAnchor::UpperLeft;
        t->raycastTarget = false;
        return t;
    }
    Panel Build() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
        GameObject* menu = Rect("DialogMenu", canvas, {0.5f, 0}, {0, 260}, kPanelSize);
        menu->AddComponent<Image>()->color = Color(0.05f, 0.06f, 0.08f, 0.85f);
        // Frame and labels are anchored to the panel's top left corner, so their downward offsets
        // are negative.
        GameObject* frame = Rect("DialogImage", menu, {0, 1}, {30, -30}, kFrameSize);
        frame->AddComponent<Image>()->color = Color(0.55f, 0.6f, 0.65f, 0.5f);
        Panel p;
        p.name = Label(Rect("NameText", menu, {0, 1}, {340, -28}, kNameSize), kNameFont, Color(1, 0.82f, 0.35f), FontStyle::Bold);
        p.line = Label(Rect("DialogText", menu, {0, 1}, {340, -100}, kLineSize), kLineFont, Color::white(), FontStyle::Normal);
        return p;
    }
};

// Every story line of every language fits the panel at its font size, and no character of any
// of them falls back to a box.
TEST_F(DialogPictures, EveryLineFitsThePanelInEveryLanguage) {
    Panel p = Build();
    Frames(1);
    for (const std::string& language : Localization::Languages()) {
        auto table = Localization::LoadLanguage(language);
        ASSERT_TRUE(table);
        for (const auto& [key, text] : *table) {
            if (key.rfind("Dialog", 0) != 0 && key.rfind("Info/", 0) != 0) continue;
            // Info keys without "Text" in them are speaker names and go to the name label:
            // "Info/Emily" is measured there, "Dialog9/Emily3" in the line label.
            Text* t = key.rfind("Info/", 0) == 0 && key.find("Text") == std::string::npos ? p.name : p.line;
            t->text = text;
            Vector2 size = t->preferredSize();
            Vector2 room = t == p.name ? kNameSize : kLineSize;
            EXPECT_LE(size.x, room.x + 0.5f) << language << " " << key;
            EXPECT_LE(size.y, room.y + 0.5f) << language << " " << key << ": " << text;
            for (uint32_t cp : DecodeUtf8(text)) EXPECT_GE(FontLibrary::Get().FaceFor(cp), 0) << language << " " << key << " U+" << std::hex << cp;
        }
    }
}

// Pictures of the longest exchange for looking at: written to the test pictures folder.
TEST_F(DialogPictures, DialoguePictures) {
    Panel p = Build();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ashfallow-ui-pictures";
    std::filesystem::create_directories(dir);
    for (const char* language : {"Russian", "Japanese", "Korean", "German"}) {
        Localization::SetLanguage(language, false);
        // Looked up after SetLanguage, since the labels hold plain strings and need filling again
        // for each language.
        p.name->text = Txt("Info/Emily");
        p.line->text = Txt("Dialog9/Emily3");
        Frames(1);
        const auto& quads = EventSystem::current()->BuildFrame();
        std::string path = (dir / (std::string("dialog-") + language + ".png")).string();
        ASSERT_TRUE(WritePng(path, Rasterize(quads, 1080, 1920))) << path;
        std::printf("picture: %s\n", path.c_str());
    }
}

}  // namespace
