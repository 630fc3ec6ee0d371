#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Overlay.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"

namespace ash {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

struct TextSettings {
    Rect rect;                 // local units, text flows inside it
    float fontSize = 40;       // local units
    float pixelsPerUnit = 1;   // window pixels per local unit, to rasterise sharply
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // break lines at the rectangle's width
    bool truncate = false;     // drop lines that do not fit the rectangle's height (the first stays)
    float lineSpacing = 1;
    bool richText = true;      // <color=#rrggbb>…</color>, <b>…</b>; other tags are dropped
    FontStyle style = FontStyle::Normal;
    Color color = Color::white();
};

// One glyph of laid-out text, in local units; uv0 is the top-left corner in the atlas page.
struct GlyphQuad {
    Rect rect;
    Vector2 uv0, uv1;
    Color color;
    std::shared_ptr<const OverlayImage> page;  // null: a missing-glyph box drawn as a plain quad
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    Vector2 size;   // extent of the text in local units (widest line, all lines)
    int lines = 0;
};

// Text with FreeType: Noto Sans for Latin and Cyrillic, Noto Sans CJK for Japanese and Korean, Noto
// Color Emoji for emoji (pictures), picked per character, any other installed font that has the
// character as a last resort, found through fontconfig. Glyphs are cached in atlas pages.
// A character no font has draws as a box; missing fonts are logged once.
class FontLibrary {
public:
    static FontLibrary& Get();
    static void Shutdown();  // frees faces and atlases (tests, exit)

    TextLayout Layout(const std::string& utf8, const TextSettings& settings);
    // Which font serves a character: 0 Latin/Cyrillic, 1 CJK, 2 emoji, 3 another installed font,
    // -1 none.
    int FaceFor(uint32_t codepoint);
    // An emoji (UTF-8; variation selectors and joiners ignored, first picture taken) drawn at
    // `pixels` high, straight RGBA; null when no font has it.
    std::shared_ptr<OverlayImage> RenderEmoji(const std::string& utf8, int pixels);
    // The emoji font's file, empty when there is none.
    const std::string& EmojiFontFile() const;
    size_t cachedGlyphs() const;

    ~FontLibrary();

private:
    FontLibrary();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace ash
