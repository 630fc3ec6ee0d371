/*
 * Implements the interactive controls: pointer events change a control's state, the state moves
 * anchors, positions or tints, and value changes go to code listeners first and content calls
 * second. Button, Toggle and Slider share Selectable's press state and tinting, while ScrollRect
 * and FixedJoystick handle pointers on their own. Positions from the pointer are turned into
 * fractions of a rectangle, so they do not depend on the canvas scale. Start brings the toggle's
 * and slider's visuals into line with the values they hold, without notifying.
 */
#include "engine/ui/Controls.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace ash {

ASH_DEFINE_COMPONENT(Button)
ASH_DEFINE_COMPONENT(Toggle)
ASH_DEFINE_COMPONENT(Slider)
ASH_DEFINE_COMPONENT(ScrollRect)
ASH_DEFINE_COMPONENT(FixedJoystick)

namespace {
template <class T>
void ReflectSelectable(TypeBuilder<T>& b) {
    b.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}
}  // namespace

void Button::Reflect(TypeInfo& t) {
    TypeBuilder<Button> b(t);
    ReflectSelectable(b);
    b.Field("onClick", &Button::onClickCalls);
}

// isOn binds straight to isOn_, bypassing SetIsOn, so a value set this way notifies nobody; Start
// then shows or hides the check mark.
void Toggle::Reflect(TypeInfo& t) {
    TypeBuilder<Toggle> b(t);
    ReflectSelectable(b);
    b.Field("isOn", &Toggle::isOn_).Field("graphic", &Toggle::checkGraphic).Field("onValueChanged", &Toggle::onValueChangedCalls);
}

void Slider::Reflect(TypeInfo& t) {
    TypeBuilder<Slider> b(t);
    ReflectSelectable(b);
    b.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("direction", &Slider::direction)
        .Field("value", &Slider::value_)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChangedCalls);
}

void ScrollRect::Reflect(TypeInfo& t) {
    TypeBuilder<ScrollRect>(t)
        .Field("content", &ScrollRect::content)
        .Field("vertical", &ScrollRect::vertical)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

void FixedJoystick::Reflect(TypeInfo& t) {
    TypeBuilder<FixedJoystick>(t)
        .Field("handleRange", &FixedJoystick::handleRange)
        .Field("deadZone", &FixedJoystick::deadZone)
        .Field("handle", &FixedJoystick::handle);
}

// Runs each call of the form path:operation or path:operation:argument. A call that cannot be
// carried out is logged and the rest still run.
void InvokeContentCalls(const std::vector<std::string>& calls, const std::string& value, const GameObject* context) {
    for (const std::string& call : calls) {
        size_t colon = call.find(':');
        if (colon == std::string::npos) {
            Debug::Log("UI: malformed call \"" + call + "\" (expected object path:operation)");
            continue;
        }
        std::string path = call.substr(0, colon), op = call.substr(colon + 1), arg = value;
        // An argument written in the call replaces the control's value: "Panel:Show:fast" gives
        // path "Panel", operation "Show" and argument "fast". Further colons stay in the argument.
        if (size_t c2 = op.find(':'); c2 != std::string::npos) {
            arg = op.substr(c2 + 1);
            op = op.substr(0, c2);
        }
        GameObject* target = GameObject::Find(path);
        if (!target) {
            Debug::Log("UI: call \"" + call + "\" from " + (context ? context->name : std::string("?")) + ": no active object \"" + path + "\"");
            continue;
        }
        bool answered = false;
        // Every component whose type has the operation gets it, not just the first.
        for (const auto& c : target->components()) {
            if (!c) continue;
            const auto& events = c->type().events;
            auto it = events.find(op);
            if (it == events.end()) continue;
            answered = true;
            it->second(*c, arg);
        }
        if (!answered) Debug::Log("UI: call \"" + call + "\": no component of \"" + path + "\" answers " + op);
    }
}

// --- Selectable ---

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // The walk starts at the control's own object, so a CanvasGroup beside it counts too.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
    ApplyTint();
}

// Clears the press even if the control stopped being interactable while held.
void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* g = graphic();
    if (!g) return;
    g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

// Reapplied each frame because a CanvasGroup above can change without telling the control.
void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::OnDisable() {
    pressed_ = false;
    // Set directly, since ApplyTint would choose disabledColor for a control that is not active
    // and enabled.
    if (Graphic* g = graphic()) g->tint = normalColor;
}

// --- Button ---

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
    InvokeContentCalls(onClickCalls, "", gameObject());
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

// --- Toggle ---

void Toggle::SetIsOn(bool on) {
    // Setting the present value again notifies nobody. Otherwise isOn_ and the check mark are
    // updated first, so listeners see the new state.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
    InvokeContentCalls(onValueChangedCalls, on ? "true" : "false", gameObject());
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (Graphic* g = checkGraphic.Get()) g->gameObject()->SetActive(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Start() {
    if (Graphic* g = checkGraphic.Get()) g->gameObject()->SetActive(isOn_);
}

void Toggle::LateUpdate() { Selectable::LateUpdate(); }

// --- Slider ---

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, the value 2.5 gives
    // -7.5 / -10 = 0.75.
    return maxValue == minValue ? 0.0f : Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its lower bound first, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding, so pushing past an end already reached does not
    // notify.
    bool changed = v != value_;
    value_ = v;
    // Runs even when nothing changed, which Start relies on, and before the listeners, so they
    // find the bar up to date.
    UpdateVisuals();
    if (changed && notify) {
        onValueChanged.Invoke(v);
        InvokeContentCalls(onValueChangedCalls, std::to_string(v), gameObject());
    }
}

// The fill spans 0 to n along the axis, while both handle anchors sit at n; anchors on the other
// axis are left alone. A value of 50 between 0 and 200 puts them at 0.25.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = direction == Direction::LeftToRight ? 0 : 1;
    if (RectTransform* f = fillRect.Get()) {
        (axis == 0 ? f->anchorMin.x : f->anchorMin.y) = 0;
        (axis == 0 ? f->anchorMax.x : f->anchorMax.y) = n;
    }
    if (RectTransform* h = handleRect.Get()) {
        (axis == 0 ? h->anchorMin.x : h->anchorMin.y) = n;
        (axis == 0 ? h->anchorMax.x : h->anchorMax.y) = n;
    }
}

void Slider::Start() { Set(value_, false); }

void Slider::FromPointer(Vector2 screen) {
    // The handle's travel is the fill area (the fill's parent) when there is one, else the slider.
    RectTransform* area = nullptr;
    // The fill's own rectangle changes with the value, so its parent is measured instead.
    if (RectTransform* f = fillRect.Get()) area = f->transform()->parent() ? f->transform()->parent()->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!area->ScreenPointToLocal(screen, local)) return;
    Rect r = area->rect();
    // In an area 200 wide starting at x = -100, a pointer at -50 gives 50 / 200 = 0.25; between 0
    // and 8 that sets the value 2.
    float n = direction == Direction::LeftToRight ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                                                  : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    SetValue(minValue + Mathf::Clamp01(n) * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) FromPointer(e.position);
}

// --- ScrollRect ---

float ScrollRect::ScrollRange() const {
    auto* view = GetComponent<RectTransform>();
    RectTransform* c = content.Get();
    if (!view || !c) return 0;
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
    // Corners are in screen pixels while anchoredPosition is in canvas units, so differences are
    // divided by this scale.
    float s = PixelsPerUnit(view->localToScreen());
    if (s <= 0) return;
    float pushed = (cc[1].y - vc[1].y) / s;
    float clamped = std::clamp(pushed, 0.0f, ScrollRange());
    if (clamped != pushed) {
        // With a range of 300, content pushed 340 moves back by 40, and content at -20 moves up by
        // 20. Dropping the speed stops a glide at the end.
        c->anchoredPosition.y += clamped - pushed;
        velocity_ = 0;
    }
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* c = content.Get();
    auto* view = GetComponent<RectTransform>();
    float range = ScrollRange();
    // With nothing to scroll the content counts as being at the top.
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
    // Moves by the difference between the wanted and present push. With a range of 300, going from
    // 0.75 to 0.25 means 225 - 75, so the content rises by 150.
    float want = (1 - Mathf::Clamp01(v)) * range;
    float now = (1 - verticalNormalizedPosition()) * range;
    c->anchoredPosition.y += want - now;
    Clamp();
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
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
    // Averages the old speed with this frame's to even out jerky drags: 8 units in 0.016 seconds
    // is 500 units per second, so from rest the speed becomes 250. A zero frame time is skipped to
    // avoid dividing by it.
    if (dt > 0) velocity_ = velocity_ * 0.5f + dy / dt * 0.5f;
    Clamp();
}

// velocity_ is kept, and LateUpdate glides on with it.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
    if (dragging_ || !inertia || velocity_ == 0) return;
    RectTransform* c = content.Get();
    if (!c) return;
    // Menus scroll while the game is paused, so this runs on real time.
    float dt = Time::unscaledDeltaTime;
    c->anchoredPosition.y += velocity_ * dt;
    // Raising the rate to dt makes the slowdown independent of the frame rate: 1000 units per
    // second falls to 135 after one second at the default rate.
    velocity_ *= std::pow(decelerationRate, dt);
    // The decay alone would never quite reach zero.
    if (std::fabs(velocity_) < 1) velocity_ = 0;
    Clamp();
}

// --- FixedJoystick ---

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
    // Each axis is divided by its own half size, so the edge of the background is 1 even when it
    // is not square.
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
    // An input of (0.6, 0.8) on a 200 × 200 background with handleRange 1 puts the handle at (60,
    // 80).
    h->anchoredPosition = Vector2::Scale(input_, r.size() * 0.5f) * handleRange;
}

void FixedJoystick::OnPointerDown(const PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    pointerId_ = e.pointerId;
    FromPointer(e.position);
}

void FixedJoystick::OnDrag(const PointerEventData& e) {
    // Drags by a pointer other than the one that last pressed the stick are ignored.
    if (pointerId_ == e.pointerId && isActiveAndEnabled()) FromPointer(e.position);
}

// Does not read the event, which lets Release pass an empty one.
void FixedJoystick::OnPointerUp(const PointerEventData&) {
    pointerId_ = kNoPointer;
    input_ = {};
    PlaceHandle();
}

void FixedJoystick::Release() {
    // The pointer is cancelled while its id is still known, because OnPointerUp forgets it. That
    // call also centres the stick when there is no event system.
    if (pointerId_ != kNoPointer)
        if (EventSystem* es = EventSystem::current()) es->CancelPointer(pointerId_);
    OnPointerUp({});
}

void FixedJoystick::OnDisable() { Release(); }

void FixedJoystick::LateUpdate() {
    // An input replay drives the stick directly; the handle shows it.
    Vector2 o;
    if (Input::stickOverride(o) && handle) {
        // PlaceHandle reads input_, so the override is put there briefly and the finger's own
        // input restored afterwards.
        Vector2 keep = input_;
        input_ = {std::clamp(o.x, -1.0f, 1.0f), std::clamp(o.y, -1.0f, 1.0f)};
        PlaceHandle();
        input_ = keep;
    }
}

}  // namespace ash
