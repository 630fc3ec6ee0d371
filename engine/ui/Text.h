#pragma once

#include <string>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"

namespace ash {

// A text in its rectangle: wrapping at the width (or overflowing), truncating at the height (or
// overflowing), nine alignments, line spacing, best fit between two sizes, rich colour tags.
class Text final : public Graphic {
    ASH_COMPONENT(Text)
public:
    enum class HorizontalWrap { Wrap, Overflow };
    enum class VerticalWrap { Truncate, Overflow };

    std::string text;
    int fontSize = 40;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
    VerticalWrap verticalOverflow = VerticalWrap::Truncate;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The whole interface's text size factor (the larger-text setting, 1 to 1.5): each text grows
    // by it as far as its rectangle's width holds the grown text (standing out of its height by
    // at most the same factor), and never shrinks below its own size.
    static void SetSizeScale(float scale);
    static float sizeScale();

    // Size of the whole text laid out in the current rectangle's width (canvas units).
    Vector2 preferredSize();
    // The font size used by the last draw (best fit picks one).
    int usedFontSize() const { return usedSize_; }
    void Draw(const Rect& rect, const Affine2& toScreen, float alpha, std::vector<OverlayQuad>& out) override;

private:
    TextSettings Settings(const Rect& rect, float pixelsPerUnit, int size) const;
    const TextLayout& LayoutFor(const Rect& rect, float pixelsPerUnit);
    int FitSize(const Rect& rect, float pixelsPerUnit, int lo, int hi, float tallness = 1.0f) const;
    static float& sizeScaleRef();
    int usedSize_ = 0;
    // What cache_ was laid out for.
    struct CacheKey {
        std::string text;
        Rect rect;
        float pixelsPerUnit = 0, lineSpacing = 0;
        int fontSize = 0, style = 0, alignment = 0, hWrap = 0, vWrap = 0, minSize = 0, maxSize = 0;
        bool rich = false, bestFit = false;
        Color color;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey cacheKey_;
    bool cached_ = false;
    TextLayout cache_;
};

}  // namespace ash
