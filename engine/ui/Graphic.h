#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Overlay.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"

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

// Window pixels per local unit of a map (its area scale).
float PixelsPerUnit(const Affine2& m);
// A quad of `local` (in the map's local frame) with the sprite's uv range.
OverlayQuad MakeQuad(const Affine2& m, const Rect& local, Vector2 uv0, Vector2 uv1, const Color& c,
                     std::shared_ptr<const OverlayImage> image);

}  // namespace ash
