/*
 * Turns a pointer position, held keys or a gamepad stick into one direction and moves the handle
 * to match. Pointer down and drag go through FromPointer, which stores the vector in input_ and
 * places the handle. The axis getters ask for a replay override first, then read input_ while a
 * pointer holds the stick, and otherwise poll the keys and pad on each call.
 */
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
        .Field("handle", &FixedJoystick::handle)
        .Field("useKeys", &FixedJoystick::useKeys);
}

Vector2 FixedJoystick::KeyAxes() const {
    if (!useKeys || held() || !isActiveAndEnabled()) return {};
    auto key = [](const char* a, const char* b) { return Input::GetKey(a) || Input::GetKey(b) ? 1.0f : 0.0f; };
    Vector2 v{key("d", "right") - key("a", "left"), key("w", "up") - key("s", "down")};
    // Keys held win over a gamepad's stick; the pad's stick is already within the unit circle.
    if (v.x == 0 && v.y == 0) return Input::padStick();
    // Opposite keys cancel out; a diagonal such as (1, 1) has length 1.41 and is cut to about
    // (0.71, 0.71).
    float m = v.magnitude();
    return m > 1 ? v / m : v;
}

float FixedJoystick::Horizontal() const {
    Vector2 o;
    if (Input::stickOverride(o)) return std::clamp(o.x, -1.0f, 1.0f);
    return held() ? input_.x : KeyAxes().x;
}

float FixedJoystick::Vertical() const {
    Vector2 o;
    if (Input::stickOverride(o)) return std::clamp(o.y, -1.0f, 1.0f);
    return held() ? input_.y : KeyAxes().y;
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
    // The dead zone only cuts, without rescaling: at 0.2, a length of 0.19 gives zero and 0.2
    // stays 0.2.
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
    // With a 200-wide background and handleRange 1, an input of 0.5 puts the handle 50 from its
    // anchor.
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
    // Cancel while the id is still known, since OnPointerUp clears it; cancelling sends no
    // release, hence the direct call.
    if (pointerId_ != kNoPointer)
        if (EventSystem* es = EventSystem::current()) es->CancelPointer(pointerId_);
    OnPointerUp({});
}

void FixedJoystick::OnDisable() { Release(); }

void FixedJoystick::LateUpdate() {
    // An input replay or the keys drive the stick directly; the handle shows them.
    if (held() || !handle) return;
    Vector2 keep = input_;
    // Borrowed for PlaceHandle only; input_ goes back to its old value afterwards.
    input_ = Direction();
    PlaceHandle();
    input_ = keep;
}

}  // namespace ash
