/*
 * Draws a rectangle filled with a sprite or a plain colour as one or more quads. Draw settles the
 * colour, the sprite's uv range and the aspect ratio first, then takes one of four paths: nine
 * slices, a single quad, a straight partial fill or a radial fan. The paths share the flipped
 * mapping between local y, which points up, and v, which points down.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(Image)

void Image::Reflect(TypeInfo& t) {
    TypeBuilder<Image>(t)
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::imageType)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

// Collapses the anchors to one point and takes the size from the sprite's rectangle. Without a
// RectTransform or a sprite nothing changes.
void Image::SetNativeSize() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !sprite) return;
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = {sprite->rect.width, sprite->rect.height};
}

namespace {

// Divides the sprite's pixel rectangle by the image size: 64 × 64 pixels at (64, 0) in a 256 × 256
// image give (0.25, 0) to (0.5, 0.25). Without a usable image the full range is returned, which
// also avoids dividing by zero.
void SpriteUv(const Sprite* s, Vector2& uv0, Vector2& uv1) {
    if (!s || !s->image || s->image->width <= 0 || s->image->height <= 0) {
        uv0 = {0, 0};
        uv1 = {1, 1};
        return;
    }
    float w = static_cast<float>(s->image->width), h = static_cast<float>(s->image->height);
    uv0 = {s->rect.x / w, s->rect.y / h};
    uv1 = {(s->rect.x + s->rect.width) / w, (s->rect.y + s->rect.height) / h};
}

// The point where a ray from the rectangle's centre at `angle` (radians, counter-clockwise from
// +x) leaves the rectangle.
Vector2 RayOut(const Rect& r, float angle) {
    Vector2 c = r.center();
    float dx = std::cos(angle), dy = std::sin(angle);
    // Takes the nearer of the vertical and horizontal edges. A direction almost parallel to an
    // edge pair skips that pair, so nothing is divided by zero. At angle 0 in a 200 × 100
    // rectangle t is 100, the middle of the right edge.
    float t = 1e9f;
    if (std::fabs(dx) > 1e-6f) t = std::min(t, r.width * 0.5f / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, r.height * 0.5f / std::fabs(dy));
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::Draw(const Rect& rectIn, const Affine2& m, float alpha, std::vector<OverlayQuad>& out) {
    Color c = color * tint;
    c.a *= alpha;
    if (c.a <= 0.0f) return;
    Rect r = rectIn;
    const Sprite* s = sprite.get();
    std::shared_ptr<const OverlayImage> img = s ? s->image : nullptr;
    Vector2 uv0, uv1;
    SpriteUv(s, uv0, uv1);
    if (preserveAspect && s && s->rect.width > 0 && s->rect.height > 0 && imageType != Type::Sliced) {
        float aspect = s->rect.width / s->rect.height;
        // Shrinks the longer side and centres the result: a square sprite in a 200 × 100 rectangle
        // becomes 100 wide and moves 50 to the right.
        if (r.width / std::max(r.height, 1e-6f) > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    auto lerpUv = [&](Vector2 p) {  // a point of r to its uv
        float fx = r.width > 0 ? (p.x - r.x) / r.width : 0, fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
        // The bottom of the rectangle maps to uv1.y and the top to uv0.y.
        return Vector2{uv0.x + (uv1.x - uv0.x) * fx, uv1.y + (uv0.y - uv1.y) * fy};
    };

    if (imageType == Type::Sliced && s) {
        // Border order is left, bottom, right, top. Left and right borders of 30 each in a
        // rectangle 40 wide are scaled by 2/3 to 20 each, which leaves the middle column empty.
        float bl = s->border[0], bb = s->border[1], br = s->border[2], bt = s->border[3];
        // Borders shrink together when the rectangle is smaller than they are.
        float kx = bl + br > r.width && bl + br > 0 ? r.width / (bl + br) : 1.0f;
        float ky = bb + bt > r.height && bb + bt > 0 ? r.height / (bb + bt) : 1.0f;
        float xs[4] = {r.x, r.x + bl * kx, r.x + r.width - br * kx, r.x + r.width};
        float ys[4] = {r.y, r.y + bb * ky, r.y + r.height - bt * ky, r.y + r.height};
        float iw = s->image ? static_cast<float>(s->image->width) : 1, ih = s->image ? static_cast<float>(s->image->height) : 1;
        // The uv cuts use the unscaled borders, so a shrunken border still shows its whole part of
        // the sprite.
        float us[4] = {uv0.x, uv0.x + bl / iw, uv1.x - br / iw, uv1.x};
        float vs[4] = {uv1.y, uv1.y - bb / ih, uv0.y + bt / ih, uv0.y};  // bottom to top
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                // Drops cells without area, such as those of a zero border or a squeezed-out
                // middle.
                if (cell.width <= 0 || cell.height <= 0) continue;
                out.push_back(MakeQuad(m, cell, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, c, img));
            }
        return;
    }
    // Also takes a sliced image that has no sprite, which has no borders to cut along.
    if (imageType != Type::Filled) {
        out.push_back(MakeQuad(m, r, uv0, uv1, c, img));
        return;
    }
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect part = r;
        // Origin 1 means the right edge for a horizontal fill and the top edge for a vertical one.
        bool fromEnd = fillOrigin == 1;
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * f;
            if (fromEnd) part.x = r.x + r.width - part.width;
        } else {
            part.height = r.height * f;
            if (fromEnd) part.y = r.y + r.height - part.height;
        }
        // The uv range is cut down with the rectangle, so the fill uncovers the sprite instead of
        // squeezing it. Here a is the lower left corner, so its v goes into the second uv
        // argument.
        Vector2 a = lerpUv(part.min()), b = lerpUv(part.max());
        out.push_back(MakeQuad(m, part, {a.x, b.y}, {b.x, a.y}, c, img));
        return;
    }
    // Radial: a fan of triangles from the centre, broken at the rectangle's corners so that every
    // piece has straight outer edges. Each triangle is a quad with its last corner doubled.
    const float pi = 3.14159265f;
    // The double modulo brings negative origins into 0 to 3: -1 becomes 3, which starts at pi, the
    // left side.
    float start = (-0.5f + 0.5f * static_cast<float>(((fillOrigin % 4) + 4) % 4)) * pi;  // 0 bottom, 1 right...
    float sweep = f * 2 * pi * (fillClockwise ? -1.0f : 1.0f);
    std::vector<float> cuts{start};
    float cornerAngles[4] = {std::atan2(r.height, r.width), std::atan2(r.height, -r.width), std::atan2(-r.height, -r.width),
                             std::atan2(-r.height, r.width)};
    for (float ca : cornerAngles)
        for (int k = -2; k <= 2; ++k) {
            // Corner angles lie within one turn around zero while the sweep can run past that, so
            // they are tried at several whole turns. A clockwise half fill of a square from the
            // bottom runs from -pi/2 to -3pi/2 and meets corners at -3pi/4 and -5pi/4, which makes
            // three triangles.
            float a = ca + k * 2 * pi;
            float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
            if (a > lo && a < hi) cuts.push_back(a);
        }
    cuts.push_back(start + sweep);
    // Sorted in the direction of the sweep, so neighbouring cuts bound one triangle and the start
    // angle stays first.
    if (sweep > 0) std::sort(cuts.begin(), cuts.end());
    else std::sort(cuts.begin(), cuts.end(), std::greater<float>());
    Vector2 centre = r.center();
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        Vector2 p0 = RayOut(r, cuts[i]), p1 = RayOut(r, cuts[i + 1]);
        OverlayQuad q;
        Vector2 pts[4] = {centre, p0, p1, p1};
        for (int k = 0; k < 4; ++k) {
            q.corners[k] = m.Apply(pts[k]);
            q.uv[k] = lerpUv(pts[k]);
        }
        q.color = c;
        q.image = img;
        out.push_back(q);
    }
}

}  // namespace ash
