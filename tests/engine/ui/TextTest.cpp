#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Debug.h"

#include "tests/engine/ui/UiTestSupport.h"

using namespace ash;

namespace {

struct ScriptCase {
    const char* name;
    uint32_t codepoint;
    int face;  // 0 Latin/Cyrillic, 1 CJK, 2 emoji
};

class FontChoice : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(FontChoice, EachCharacterComesFromTheFontForItsScript) {
    EXPECT_EQ(FontLibrary::Get().FaceFor(GetParam().codepoint), GetParam().face);
}

INSTANTIATE_TEST_SUITE_P(Scripts, FontChoice,
                         ::testing::Values(ScriptCase{"Latin", 'A', 0}, ScriptCase{"Accented", 0xE7, 0}, ScriptCase{"Cyrillic", 0x416, 0},
                                           ScriptCase{"Hiragana", 0x3042, 1}, ScriptCase{"Katakana", 0x30AB, 1},
                                           ScriptCase{"Kanji", 0x6F22, 1}, ScriptCase{"Hangul", 0xD55C, 1},
                                           ScriptCase{"Emoji", 0x1F600, 2}, ScriptCase{"Zombie", 0x1F9DF, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TextSettings Box(float w, float h, float size = 40) {
    TextSettings s;
    s.rect = {0, 0, w, h};
    s.fontSize = size;
    return s;
}

TEST(TextLayoutTest, WrapsAtSpacesOrAnywhereInJapaneseAndKeepsLinesInTheBox) {
    FontLibrary& f = FontLibrary::Get();
    TextSettings s = Box(300, 1000);
    TextLayout words = f.Layout("alpha beta gamma delta", s);
    EXPECT_EQ(words.lines, 2);  // "alpha beta" / "gamma delta"
    EXPECT_LE(words.size.x, 300.5f);
    s.wrap = false;
    EXPECT_EQ(f.Layout("alpha beta gamma delta", s).lines, 1);
    s.wrap = true;
    TextLayout kana = f.Layout("ゾンビがいっぱいの病院から逃げる", s);  // no spaces at all
    EXPECT_GE(kana.lines, 2);
    EXPECT_LE(kana.size.x, 300.5f);
    EXPECT_EQ(f.Layout("one\ntwo\n\nfour", s).lines, 4);
    // Truncation keeps only whole lines that fit (the first always).
    s.truncate = true;
    s.rect.height = 60;
    EXPECT_EQ(f.Layout("one\ntwo\nthree", s).lines, 1);
}

// Japanese closing marks never open a line: where the box ends just before "、" the character
// before it goes down with it.
TEST(TextLayoutTest, ClosingMarksStayWithTheCharacterBeforeThem) {
    FontLibrary& f = FontLibrary::Get();
    TextSettings one = Box(10000, 1000);
    const float perChar = f.Layout("あ", one).size.x;
    ASSERT_GT(perChar, 0.0f);
    TextSettings s = Box(perChar * 5.5f, 1000);  // five kana to a line
    TextLayout plain = f.Layout("あいうえおかきくけこ", s);
    TextLayout marked = f.Layout("あいうえお、かきく", s);
    ASSERT_EQ(plain.lines, 2);
    ASSERT_EQ(marked.lines, 2);
    // The first line's glyphs sit within half a line of the highest one (glyph boxes start at
    // their own bearings, so their tops differ a little within a line).
    auto firstLine = [&](const TextLayout& l) {
        float top = l.glyphs.front().rect.y;
        for (const auto& g : l.glyphs) top = std::max(top, g.rect.y);
        int n = 0;
        for (const auto& g : l.glyphs)
            if (std::fabs(g.rect.y - top) < perChar * 0.5f) ++n;
        return n;
    };
    EXPECT_EQ(firstLine(plain), 5);
    EXPECT_EQ(firstLine(marked), 4);  // "お、" start the second line together
}

TEST(TextLayoutTest, AlignmentPlacesTheTextInItsBox) {
    FontLibrary& f = FontLibrary::Get();
    TextSettings s = Box(600, 300);
    auto bounds = [](const TextLayout& l) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const auto& g : l.glyphs) {
            x0 = std::min(x0, g.rect.x), x1 = std::max(x1, g.rect.x + g.rect.width);
            y0 = std::min(y0, g.rect.y), y1 = std::max(y1, g.rect.y + g.rect.height);
        }
        return Rect{x0, y0, x1 - x0, y1 - y0};
    };
    s.alignment = TextAnchor::MiddleCenter;
    Rect mid = bounds(f.Layout("Level 12", s));
    EXPECT_NEAR(mid.center().x, 300, 4);
    EXPECT_NEAR(mid.center().y, 150, 12);
    s.alignment = TextAnchor::LowerRight;
    Rect lr = bounds(f.Layout("Level 12", s));
    EXPECT_NEAR(lr.x + lr.width, 600, 4);
    EXPECT_LT(lr.y, 20);
    s.alignment = TextAnchor::UpperLeft;
    Rect ul = bounds(f.Layout("Level 12", s));
    EXPECT_LT(ul.x, 6);
    EXPECT_GT(ul.y + ul.height, 270);
}

TEST(TextLayoutTest, RichColourTagsColourTheirTextAndBadTagsStayText) {
    FontLibrary& f = FontLibrary::Get();
    TextSettings s = Box(800, 200);
    TextLayout l = f.Layout("<color=#ff0000>R</color>G<b>B</b>", s);
    ASSERT_EQ(l.glyphs.size(), 3u);
    EXPECT_EQ(l.glyphs[0].color, Color::red());
    EXPECT_EQ(l.glyphs[1].color, Color::white());
    EXPECT_EQ(f.Layout("<color=nonsense>x</color>", s).glyphs.size(), 17u);  // unknown colour: the opening tag stays text
    s.richText = false;
    EXPECT_EQ(f.Layout("<b>x</b>", s).glyphs.size(), 8u);
}

TEST(TextLayoutTest, UnknownCharactersAndBrokenBytesShowAsBoxes) {
    FontLibrary& f = FontLibrary::Get();
    TextSettings s = Box(800, 200);
    EXPECT_EQ(f.FaceFor(0x10FFFD), -1);
    TextLayout l = f.Layout("a\xF4\x8F\xBF\xBD" "b\xC3", s);  // U+10FFFD, then a cut-off sequence
    ASSERT_EQ(l.glyphs.size(), 4u);
    EXPECT_TRUE(l.glyphs[0].page);
    EXPECT_EQ(DecodeUtf8("\xC3"), std::vector<uint32_t>{0xFFFD});
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), std::vector<uint32_t>{0x20AC});
}

TEST(TextLayoutTest, EmojiAreColourPictures) {
    auto img = FontLibrary::Get().RenderEmoji("\U0001F9DF", 64);
    ASSERT_TRUE(img);
    EXPECT_NEAR(img->height, 64 * 128 / 109, 4);
    // Not a black-and-white glyph: some pixel has clearly different channels.
    bool coloured = false;
    for (size_t i = 0; i < img->rgba.size(); i += 4)
        if (img->rgba[i + 3] > 200 && std::abs(img->rgba[i] - img->rgba[i + 1]) > 60) coloured = true;
    EXPECT_TRUE(coloured);
}

using TextComponent = uitest::UiTest;

TEST_F(TextComponent, BestFitShrinksLongTextIntoItsBox) {
    GameObject* canvas = MakeCanvas();
    auto* text = MakeRect("Text", canvas, {0.5f, 0.5f}, {}, {300, 100})->AddComponent<Text>();
    text->text = "A rather long sentence that cannot fit at the largest size";
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 10;
    text->resizeTextMaxSize = 80;
    EventSystem::current()->BuildFrame();
    EXPECT_GE(text->usedFontSize(), 10);
    EXPECT_LT(text->usedFontSize(), 40);
    text->text = "Hi";
    EventSystem::current()->BuildFrame();
    EXPECT_GE(text->usedFontSize(), 60);
}

TEST_F(TextComponent, GlyphsAreRasterisedForTheWindowSize) {
    Screen(540, 960);
    GameObject* canvas = MakeCanvas();
    auto* text = MakeRect("Text", canvas, {0.5f, 0.5f}, {}, {600, 100})->AddComponent<Text>();
    text->text = "H";
    text->fontSize = 80;
    auto quads = EventSystem::current()->BuildFrame();
    ASSERT_EQ(quads.size(), 1u);
    // A capital at 80 reference pixels is about 57 high; at half scale about 29 window pixels, and
    // its atlas picture is drawn at that size (texels match pixels).
    float h = quads[0].corners[3].y - quads[0].corners[0].y;
    EXPECT_NEAR(h, 29, 3);
    float texels = (quads[0].uv[0].y - quads[0].uv[3].y) * quads[0].image->height;
    EXPECT_NEAR(texels, h, 0.5f);
}

}  // namespace

namespace {

// With no fonts installed at all, text still lays out (as boxes) and the log says why.
TEST(TextWithoutFonts, FallsBackToBoxesWithALogLine) {
    LogCapture log;
    std::string dir = ::testing::TempDir();
    std::string conf = dir + "/empty-fonts.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" , f);
    std::fputs((dir + "/fc-cache").c_str(), f);
    std::fputs("</cachedir></fontconfig>\n", f);
    std::fclose(f);
    const char* old = std::getenv("FONTCONFIG_FILE");
    std::string saved = old ? old : "";
    FontLibrary::Shutdown();
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    TextSettings s;
    s.rect = {0, 0, 500, 100};
    TextLayout l = FontLibrary::Get().Layout("Hi ゾ", s);
    EXPECT_EQ(l.glyphs.size(), 3u);
    for (const auto& g : l.glyphs) EXPECT_FALSE(g.page);
    EXPECT_TRUE(log.Contains("no Noto Sans font"));
    EXPECT_TRUE(SpriteLibrary::Emoji("test", "\U0001F600")->image);  // a drawn box
    FontLibrary::Shutdown();
    if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(FontLibrary::Get().FaceFor('A'), 0);
}

}  // namespace
