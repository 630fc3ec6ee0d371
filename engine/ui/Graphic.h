#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Overlay.h"
#include "engine/math/Color.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace ash {

// Something drawn in an interface rectangle. `color` is the content's colour; `tint` is set by
// the control that owns the graphic (pressed, disabled) and multiplies it. With raycastTarget the
// graphic catches pointers.
class Graphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";  // for references to any graphic
    Color color = Color::white();
    bool raycastTarget = true;
    Color tint = Color::white();  // run time only

    // Adds this graphic's quads in window pixels. `rect` is the own rectangle in the local frame,
    // `alpha` the product of the CanvasGroup alphas above.
    virtual void Draw(const Rect& rect, const Affine2& toScreen, float alpha, std::vector<OverlayQuad>& out) = 0;
};

// A sprite (or a plain colour without one). Filled images show the fillAmount fraction of the
// picture, growing from fillOrigin: horizontal (0 left, 1 right), vertical (0 bottom, 1 top) or
// radial about the centre (origin 0 bottom, 1 right, 2 top, 3 left; clockwise by default).
// Sliced images keep the sprite's border unstretched.
class Image final : public Graphic {
    ASH_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    SpritePtr sprite;
    Type imageType = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // The RectTransform takes the sprite's size in pixels.
    void SetNativeSize();
    void Draw(const Rect& rect, const Affine2& toScreen, float alpha, std::vector<OverlayQuad>& out) override;
};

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

    // Size of the whole text laid out in the current rectangle's width (canvas units).
    Vector2 preferredSize();
    // The font size used by the last draw (best fit picks one).
    int usedFontSize() const { return usedSize_; }
    void Draw(const Rect& rect, const Affine2& toScreen, float alpha, std::vector<OverlayQuad>& out) override;

private:
    TextSettings Settings(const Rect& rect, float pixelsPerUnit, int size) const;
    const TextLayout& LayoutFor(const Rect& rect, float pixelsPerUnit);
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

// Window pixels per local unit of a map (its area scale).
float PixelsPerUnit(const Affine2& m);
// A quad of `local` (in the map's local frame) with the sprite's uv range.
OverlayQuad MakeQuad(const Affine2& m, const Rect& local, Vector2 uv0, Vector2 uv1, const Color& c,
                     std::shared_ptr<const OverlayImage> image);

}  // namespace ash
