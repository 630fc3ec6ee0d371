/*
 * Scrolls by changing the content's anchoredPosition.y and keeps no scroll position of its own:
 * how far the content is pushed is measured from the screen corners when needed. A drag moves the
 * content and builds up velocity_, and LateUpdate spends that velocity after the release. Each of
 * these moves ends in Clamp, which holds the content in range and stops the glide at an edge.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace ash {

ASH_DEFINE_COMPONENT(ScrollRect)

void ScrollRect::Reflect(TypeInfo& t) {
    TypeBuilder<ScrollRect>(t)
        .Field("content", &ScrollRect::content)
        .Field("vertical", &ScrollRect::vertical)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

float ScrollRect::ScrollRange() const {
    auto* view = GetComponent<RectTransform>();
    RectTransform* c = content.Get();
    if (!view || !c) return 0;
    // Content 500 high in an area 300 high can move 200; content that fits gives 0, and Clamp then
    // holds its top at the area's top.
    return std::max(0.0f, c->rect().height - view->rect().height);
}

void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    if (!c || !view) return;
    // Positions are measured as how far the content's top is pushed above the area's top.
    Vector2 cc[4], vc[4];
    c->GetScreenCorners(cc);
    view->GetScreenCorners(vc);
    float s = PixelsPerUnit(view->localToScreen());
    if (s <= 0) return;
    // Index 1 is the top-left corner. Dividing window pixels by the scale gives canvas units,
    // which anchoredPosition uses.
    float pushed = (cc[1].y - vc[1].y) / s;
    float clamped = std::clamp(pushed, 0.0f, ScrollRange());
    if (clamped != pushed) {
        // Corrected by the difference, so anchors and pivot do not matter: pushed 230 in a range
        // of 200 moves the content by -30.
        c->anchoredPosition.y += clamped - pushed;
        velocity_ = 0;
    }
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    float range = ScrollRange();
    // With nothing to scroll the content counts as being at the top; this also avoids dividing by
    // zero.
    if (!c || !view || range <= 0) return 1;
    Vector2 cc[4], vc[4];
    c->GetScreenCorners(cc);
    view->GetScreenCorners(vc);
    float s = PixelsPerUnit(view->localToScreen());
    float pushed = s > 0 ? (cc[1].y - vc[1].y) / s : 0;
    return Mathf::Clamp01(1 - pushed / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* c = content.Get();
    if (!c) return;
    float range = ScrollRange();
    float want = (1 - Mathf::Clamp01(v)) * range;
    float now = (1 - verticalNormalizedPosition()) * range;
    c->anchoredPosition.y += want - now;
    Clamp();
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
    // Taking hold of gliding content stops it.
    velocity_ = 0;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    if (!c || !view || !vertical) return;
    float s = PixelsPerUnit(view->localToScreen());
    if (s <= 0) return;
    float dy = e.delta.y / s * scrollSensitivity;
    c->anchoredPosition.y += dy;
    float dt = Time::unscaledDeltaTime;
    // Averaging with the earlier speed evens out jerky pointer steps. A frame of zero length
    // leaves the speed as it was.
    if (dt > 0) velocity_ = velocity_ * 0.5f + dy / dt * 0.5f;
    Clamp();
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
    if (dragging_ || !inertia || velocity_ == 0) return;
    RectTransform* c = content.Get();
    if (!c) return;
    // Menus scroll while the game is paused, so this runs on real time.
    float dt = Time::unscaledDeltaTime;
    c->anchoredPosition.y += velocity_ * dt;
    // The power makes the slowdown independent of the frame rate: two steps of 0.5 s keep the same
    // fraction as one of 1 s.
    velocity_ *= std::pow(decelerationRate, dt);
    // The decay alone would only creep towards zero, so the glide ends below one unit per second.
    if (std::fabs(velocity_) < 1) velocity_ = 0;
    Clamp();
}

}  // namespace ash
