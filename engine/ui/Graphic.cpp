/*
 * Helpers for graphics that measure a transform's scale and map a local rectangle to a textured
 * screen quad.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

namespace ash {

// Mirrored maps have a negative determinant, hence the absolute value. Scales of 2 and 8 give 4.
float PixelsPerUnit(const Affine2& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

OverlayQuad MakeQuad(const Affine2& m, const Rect& r, Vector2 uv0, Vector2 uv1, const Color& c,
                     std::shared_ptr<const OverlayImage> image) {
    OverlayQuad q;
    q.corners[0] = m.Apply({r.x, r.y});
    q.corners[1] = m.Apply({r.x + r.width, r.y});
    q.corners[2] = m.Apply({r.x + r.width, r.y + r.height});
    q.corners[3] = m.Apply({r.x, r.y + r.height});
    // Corners start at the lower left, where the larger v belongs because v grows downwards.
    q.uv[0] = {uv0.x, uv1.y};
    q.uv[1] = {uv1.x, uv1.y};
    q.uv[2] = {uv1.x, uv0.y};
    q.uv[3] = {uv0.x, uv0.y};
    q.color = c;
    q.image = std::move(image);
    return q;
}

}  // namespace ash
