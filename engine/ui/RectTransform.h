#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace ash {

// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// A 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // False when the map squashes everything onto a line (a zero scale).
    bool Inverse(Affine2& out) const;
    bool axisAligned() const { return b == 0 && c == 0; }
    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// Layout box of an interface object, placed within its parent's rectangle. Anchors are fractions of
// the parent rectangle; with both anchors at one point the object keeps its size (sizeDelta), with
// anchors apart it stretches and sizeDelta is what it adds to the anchored span. The pivot is the
// fraction of the own rectangle that sits at anchoredPosition and about which the Transform's local
// scale and rotation (about z) apply. Units are canvas reference pixels.
class RectTransform final : public Component {
    ASH_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // Own rectangle in its local frame (origin at the pivot).
    Rect rect() const;
    // Map from the local frame to window pixels (bottom-left origin), as laid out now.
    Affine2 localToScreen() const;
    // The four corners in window pixels: bottom-left, top-left, top-right, bottom-right.
    void GetScreenCorners(Vector2 out[4]) const;
    // A window-pixel point in this object's local frame; false when the map cannot be inverted.
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // Both anchors and the pivot at one point of the parent (e.g. {0.5, 0} for bottom centre).
    void SetAnchor(Vector2 anchorAndPivot);
    // Stretch over the whole parent with the given insets (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The local-frame rectangle of a child of `parent` (null parent: a bare rect of `parentRect`).
    static Rect ChildRect(const RectTransform* self, const Rect& parentRect);
    // Map from a child's local frame to its parent's local frame.
    static Affine2 ChildToParent(const Transform& t, const RectTransform* self, const Rect& parentRect);
};

// The rectangle and screen map of any object under a canvas (a plain object without a
// RectTransform fills its parent). False when the object is not under a canvas.
bool LayoutOf(const Transform& t, Rect& rect, Affine2& toScreen);

}  // namespace ash
