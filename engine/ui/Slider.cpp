/*
 * Holds a number within a range and shows it by moving anchors. Pointer input, SetValue and Start
 * all lead to Set, which limits, stores and shows the value before it notifies, so listeners find
 * the slider up to date. Only anchors are written here; RectTransform derives the positions from
 * them when next asked.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace ash {

ASH_DEFINE_COMPONENT(Slider)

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

float Slider::normalizedValue() const {
    // Also holds for a reversed range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. An
    // empty range would divide by zero.
    return maxValue == minValue ? 0.0f : Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, because Start relies on it to place the fill and handle
    // the first time.
    UpdateVisuals();
    if (changed && notify) {
        onValueChanged.Invoke(v);
        // The content calls get the number as text with six decimals, 0.5 as "0.500000".
        InvokeContentCalls(onValueChangedCalls, std::to_string(v), gameObject());
    }
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    // Only the anchors along this axis are written; those across it stay as laid out.
    int axis = direction == Direction::LeftToRight ? 0 : 1;
    if (RectTransform* f = fillRect.Get()) {
        (axis == 0 ? f->anchorMin.x : f->anchorMin.y) = 0;
        (axis == 0 ? f->anchorMax.x : f->anchorMax.y) = n;
    }
    // Both anchors at one point keep the handle's size while it travels, whereas the fill
    // stretches from 0 to n.
    if (RectTransform* h = handleRect.Get()) {
        (axis == 0 ? h->anchorMin.x : h->anchorMin.y) = n;
        (axis == 0 ? h->anchorMax.x : h->anchorMax.y) = n;
    }
}

// Reflection is bound to value_ directly, past Set, so the value is brought into range here,
// without events.
void Slider::Start() { Set(value_, false); }

void Slider::FromPointer(Vector2 screen) {
    // The handle's travel is the fill area (the fill's parent) when there is one, else the slider.
    RectTransform* area = nullptr;
    // The fill itself cannot serve as the scale, since its length changes with the value.
    if (RectTransform* f = fillRect.Get()) area = f->transform()->parent() ? f->transform()->parent()->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!area->ScreenPointToLocal(screen, local)) return;
    Rect r = area->rect();
    // r.x is the left edge seen from the pivot: at width 200 and pivot 0.5 it is -100, so local.x
    // = 50 gives 150 / 200 = 0.75.
    float n = direction == Direction::LeftToRight ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                                                  : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    SetValue(minValue + Mathf::Clamp01(n) * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The base class goes first to record the press and tint; then the value jumps to the pressed
    // point.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) FromPointer(e.position);
}

}  // namespace ash
