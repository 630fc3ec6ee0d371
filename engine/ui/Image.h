#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteLibrary.h"

namespace ash {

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

}  // namespace ash
