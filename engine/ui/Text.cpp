/*
 * Lays a string out in its rectangle and turns the glyphs into quads for the overlay. Draw asks
 * LayoutFor for a layout, which picks a font size, through FitSize when the size may vary, and has
 * the font library lay the text out with the values from Settings. Each text keeps its last layout
 * and reuses it until something in the cache key changes. A size factor shared by all texts can
 * only make them larger.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace ash {

ASH_DEFINE_COMPONENT(Text)

void Text::Reflect(TypeInfo& t) {
    TypeBuilder<Text>(t)
        .Field("color", &Text::color)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

// The size is passed in rather than taken from fontSize because the search tries many. Callers
// that need the whole text switch truncate off afterwards.
TextSettings Text::Settings(const Rect& rect, float ppu, int size) const {
    TextSettings s;
    s.rect = rect;
    s.fontSize = static_cast<float>(size);
    s.pixelsPerUnit = ppu;
    s.alignment = alignment;
    s.wrap = horizontalOverflow == HorizontalWrap::Wrap;
    s.truncate = verticalOverflow == VerticalWrap::Truncate;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.style = fontStyle;
    s.color = color;
    return s;
}

float& Text::sizeScaleRef() {
    static float scale = 1.0f;
    return scale;
}

// Factors below 1 are accepted, but LayoutFor only acts on those above 1.
void Text::SetSizeScale(float scale) { sizeScaleRef() = std::clamp(scale, 0.5f, 2.0f); }

float Text::sizeScale() { return sizeScaleRef(); }

int Text::FitSize(const Rect& rect, float ppu, int lo, int hi, float tallness) const {
    // The largest size from lo to hi whose whole text fits the rectangle, `tallness` times its
    // height (lo when none does).
    FontLibrary& fonts = FontLibrary::Get();
    int size = lo;
    // Binary search, which relies on a smaller size fitting whenever a larger one does. From 10 to
    // 40 with 30 the largest that fits, it tries 25 (fits), 33 (no), 29 (fits), 31 (no) and 30
    // (fits).
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        TextSettings s = Settings(rect, ppu, mid);
        // The measure must cover the whole text, or one cut at the rectangle's height would seem
        // to fit.
        s.truncate = false;
        TextLayout l = fonts.Layout(text, s);
        // Half a unit of slack absorbs rounding. Width counts only without wrapping, since wrapped
        // lines break at it.
        bool fits = l.size.y <= rect.height * tallness + 0.5f && (s.wrap || l.size.x <= rect.width + 0.5f);
        if (fits) size = mid, lo = mid + 1;
        else hi = mid - 1;
    }
    return size;
}

// The returned reference points at the member cache, so its content changes with the next new
// layout.
const TextLayout& Text::LayoutFor(const Rect& rect, float ppu) {
    const float scale = sizeScale();
    // Every setting that shapes the layout belongs in this key; one left out would keep showing
    // the old layout. Tint and alpha are absent because Draw applies them, so a fade needs no new
    // layout.
    CacheKey k{text, rect, ppu * scale, lineSpacing, fontSize, static_cast<int>(fontStyle), static_cast<int>(alignment),
               static_cast<int>(horizontalOverflow), static_cast<int>(verticalOverflow), resizeTextMinSize, resizeTextMaxSize,
               supportRichText, resizeTextForBestFit, color};
    if (cached_ && k == cacheKey_) return cache_;
    FontLibrary& fonts = FontLibrary::Get();
    int size = fontSize;
    // Rounds to the nearest size, at least 1: 25 at a factor of 1.5 is 37.5 and becomes 38.
    auto scaled = [scale](int v) { return std::max(1, static_cast<int>(static_cast<float>(v) * scale + 0.5f)); };
    // Larger text grows as far as the rectangle's width holds it; labels may stand out of their
    // height by the growth (they are laid out one line high). Nothing shrinks below its own size.
    int ownSize = fontSize;
    if (resizeTextForBestFit) {
        // Tolerates the two limits given in the wrong order.
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize)), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
        ownSize = FitSize(rect, ppu, lo, hi);
        // Best-fit texts (button captions) stay inside their rectangles.
        size = scale > 1.0f ? FitSize(rect, ppu, ownSize, scaled(ownSize)) : ownSize;
    } else if (scale > 1.0f) {
        // At size 40 and a factor of 1.5 this searches 40 to 60 and lets the text be up to 1.5
        // times the rectangle's height.
        size = FitSize(rect, ppu, fontSize, scaled(fontSize), scale);
    }
    usedSize_ = size;
    TextSettings settings = Settings(rect, ppu, size);
    // Grown text may be taller than its rectangle, and truncating would cut off what the growth
    // pushed out.
    if (size > ownSize) settings.truncate = false;
    cache_ = fonts.Layout(text, settings);
    cacheKey_ = std::move(k);
    cached_ = true;
    return cache_;
}

Vector2 Text::preferredSize() {
    Rect r;
    Affine2 m;
    // Without a rectangle of its own the text is measured in a huge one, where the width
    // practically never wraps it. Best fit and the size factor are not applied here.
    if (!LayoutOf(*transform(), r, m)) r = {0, 0, 1e6f, 1e6f};
    TextSettings s = Settings(r, PixelsPerUnit(m), fontSize);
    s.truncate = false;
    return FontLibrary::Get().Layout(text, s).size;
}

void Text::Draw(const Rect& rect, const Affine2& m, float alpha, std::vector<OverlayQuad>& out) {
    if (text.empty()) return;
    Color t = tint;
    t.a *= alpha;
    // Leaves before the layout, so an invisible text costs none and usedFontSize keeps its earlier
    // value.
    if (color.a * t.a <= 0) return;
    const TextLayout& layout = LayoutFor(rect, PixelsPerUnit(m));
    for (const GlyphQuad& g : layout.glyphs) {
        // The glyph's colour comes from the layout, so the tint multiplies whatever colour was set
        // there.
        Color c = g.color * t;
        if (g.page) {
            out.push_back(MakeQuad(m, g.rect, g.uv0, g.uv1, c, g.page));
        } else {  // a character no font has: an empty box
            // The lines are a tenth of the longer side: 3 units for a 20 by 30 glyph.
            float e = std::max(g.rect.width, g.rect.height) * 0.1f;
            const Rect& b = g.rect;
            Rect sides[4] = {{b.x, b.y, b.width, e}, {b.x, b.y + b.height - e, b.width, e}, {b.x, b.y, e, b.height},
                             {b.x + b.width - e, b.y, e, b.height}};
            for (const Rect& sr : sides) out.push_back(MakeQuad(m, sr, {0, 0}, {1, 1}, c, nullptr));
        }
    }
}

}  // namespace ash
