/*
 * Computes where interface objects lie in the window. LayoutOf climbs from an object to its
 * canvas, and on the way back turns each parent rectangle into the child's with ChildRect and
 * chains the maps with ChildToParent. The rectangle, corner and point queries repeat this walk on
 * each call and keep nothing, so a changed anchor, size or scale shows in the next query, at a
 * cost that grows with depth.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace ash {

ASH_DEFINE_COMPONENT(RectTransform)

void RectTransform::Reflect(TypeInfo& t) {
    TypeBuilder<RectTransform>(t)
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

// `out` must be another object than this map, because the fields are still read after `out` is
// partly written. On false it is left untouched.
bool Affine2::Inverse(Affine2& out) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float id = 1.0f / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    // Chosen so that (tx, ty) goes back to the origin: for a scale of 2 with tx = 10, out.a is 0.5
    // and out.tx is -5, and 10 maps to 0.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// Gives size and pivot offset only; the position is ChildToParent's part. In a parent 200 wide,
// anchors 0 and 1 with sizeDelta.x = -20 give a width of 180, and a pivot of 0.5 puts x at -90.
Rect RectTransform::ChildRect(const RectTransform* self, const Rect& pr) {
    if (!self) return pr;
    Vector2 lo{pr.x + pr.width * self->anchorMin.x, pr.y + pr.height * self->anchorMin.y};
    Vector2 hi{pr.x + pr.width * self->anchorMax.x, pr.y + pr.height * self->anchorMax.y};
    Vector2 size = hi - lo + self->sizeDelta;
    return {-self->pivot.x * size.x, -self->pivot.y * size.y, size.x, size.y};
}

Affine2 RectTransform::ChildToParent(const Transform& t, const RectTransform* self, const Rect& pr) {
    // An object without a RectTransform shares its parent's frame; its own Transform's position,
    // rotation and scale are not applied.
    if (!self) return {};
    Vector2 lo{pr.x + pr.width * self->anchorMin.x, pr.y + pr.height * self->anchorMin.y};
    Vector2 hi{pr.x + pr.width * self->anchorMax.x, pr.y + pr.height * self->anchorMax.y};
    Vector2 at = lo + Vector2::Scale(hi - lo, self->pivot) + self->anchoredPosition;
    // Columns: where the local x and y axes point after rotation and scale (seen from the front).
    Vector3 s = t.localScale();
    Vector3 right = t.localRotation() * Vector3(s.x, 0, 0);
    Vector3 up = t.localRotation() * Vector3(0, s.y, 0);
    return {right.x, right.y, up.x, up.y, at.x, at.y};
}

bool LayoutOf(const Transform& t, Rect& rect, Affine2& toScreen) {
    Transform* parent = t.parent();
    // Only a canvas with none above it ends the climb. One nested in another is laid out like an
    // ordinary object.
    if (auto* canvas = t.gameObject()->GetComponent<Canvas>(); canvas && (!parent || !Canvas::Of(*parent))) {
        rect = canvas->rect();
        toScreen = canvas->toScreen();
        return true;
    }
    if (!parent) return false;
    Rect pr;
    Affine2 pm;
    if (!LayoutOf(*parent, pr, pm)) return false;
    auto* self = t.gameObject()->GetComponent<RectTransform>();
    rect = RectTransform::ChildRect(self, pr);
    // The right-hand map applies first: from the child's frame to the parent's, then to the
    // window.
    toScreen = pm * RectTransform::ChildToParent(t, self, pr);
    return true;
}

Rect RectTransform::rect() const {
    Rect r;
    Affine2 m;
    if (LayoutOf(*transform(), r, m)) return r;
    // Outside a canvas: the own size about the pivot.
    return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

Affine2 RectTransform::localToScreen() const {
    Rect r;
    Affine2 m;
    LayoutOf(*transform(), r, m);
    return m;
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
    Rect r;
    Affine2 m;
    // Outside a canvas LayoutOf writes nothing, so the empty rectangle and identity map put all
    // four corners at (0, 0).
    LayoutOf(*transform(), r, m);
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.y + r.height});
    out[2] = m.Apply({r.x + r.width, r.y + r.height});
    out[3] = m.Apply({r.x + r.width, r.y});
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    Affine2 inv;
    if (!localToScreen().Inverse(inv)) return false;
    local = inv.Apply(screen);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    // Testing in the local frame keeps the answer right for rotated and scaled objects.
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    // Without a laid-out parent the span counts as zero and sizeDelta becomes the size itself.
    // Otherwise ChildRect's sum is turned round: size 150 in a parent 200 wide with anchors 0.25
    // and 0.75 gives 150 - 100 = 50.
    Rect pr{0, 0, 0, 0};
    Affine2 m;
    if (Transform* p = transform()->parent()) LayoutOf(*p, pr, m);
    if (horizontal)
        sizeDelta.x = size - pr.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - pr.height * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetAnchor(Vector2 p) {
    anchorMin = anchorMax = pivot = p;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    // Uneven insets shift the centre by half their difference. Left 30 and right 10 in a parent
    // 200 wide give a width of 160 centred at 110, so it spans 30 to 190.
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

}  // namespace ash
