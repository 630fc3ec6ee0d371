#include "engine/ui/FixedJoystick.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(FixedJoystick)

void FixedJoystick::Reflect(TypeInfo& t) {
    TypeBuilder<FixedJoystick>(t)
        .Field("handleRange", &FixedJoystick::handleRange)
        .Field("deadZone", &FixedJoystick::deadZone)
        .Field("handle", &FixedJoystick::handle);
}

float FixedJoystick::Horizontal() const {
    Vector2 o;
    if (Input::stickOverride(o)) return std::clamp(o.x, -1.0f, 1.0f);
    return input_.x;
}

float FixedJoystick::Vertical() const {
    Vector2 o;
    if (Input::stickOverride(o)) return std::clamp(o.y, -1.0f, 1.0f);
    return input_.y;
}

void FixedJoystick::FromPointer(Vector2 screen) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vector2 local;
    if (!rt->ScreenPointToLocal(screen, local)) return;
    Rect r = rt->rect();
    Vector2 radius = r.size() * 0.5f;
    if (radius.x <= 0 || radius.y <= 0) return;
    Vector2 v{(local.x - r.center().x) / radius.x, (local.y - r.center().y) / radius.y};
    float mag = v.magnitude();
    if (mag < deadZone) v = {};
    else if (mag > 1) v = v / mag;
    input_ = v;
    PlaceHandle();
}

void FixedJoystick::PlaceHandle() {
    RectTransform* h = handle.Get();
    auto* rt = GetComponent<RectTransform>();
    if (!h || !rt) return;
    Rect r = rt->rect();
    h->anchoredPosition = Vector2::Scale(input_, r.size() * 0.5f) * handleRange;
}

void FixedJoystick::OnPointerDown(const PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    pointerId_ = e.pointerId;
    FromPointer(e.position);
}

void FixedJoystick::OnDrag(const PointerEventData& e) {
    if (pointerId_ == e.pointerId && isActiveAndEnabled()) FromPointer(e.position);
}

void FixedJoystick::OnPointerUp(const PointerEventData&) {
    pointerId_ = kNoPointer;
    input_ = {};
    PlaceHandle();
}

void FixedJoystick::Release() {
    if (pointerId_ != kNoPointer)
        if (EventSystem* es = EventSystem::current()) es->CancelPointer(pointerId_);
    OnPointerUp({});
}

void FixedJoystick::OnDisable() { Release(); }

void FixedJoystick::LateUpdate() {
    // An input replay drives the stick directly; the handle shows it.
    Vector2 o;
    if (Input::stickOverride(o) && handle) {
        Vector2 keep = input_;
        input_ = {std::clamp(o.x, -1.0f, 1.0f), std::clamp(o.y, -1.0f, 1.0f)};
        PlaceHandle();
        input_ = keep;
    }
}

}  // namespace ash
