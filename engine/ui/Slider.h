#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ash {

// A value between minValue and maxValue set by pressing or dragging along the bar (left to right,
// or bottom to top when vertical). The fill rectangle's right (top) anchor and the handle's
// anchors follow the value. Setting the value from code fires onValueChanged when it changes.
class Slider final : public Selectable {
    ASH_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, BottomToTop };
    UIEvent<float> onValueChanged;
    std::vector<std::string> onValueChangedCalls;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    float normalizedValue() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);

    bool WantsDrag() const override { return IsInteractable(); }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Start() override;

private:
    void Set(float v, bool notify);
    void FromPointer(Vector2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace ash
