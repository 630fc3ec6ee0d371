#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace ash {

// A control the player presses. Not interactable (or under a CanvasGroup that is not) it ignores
// pointers and tints its target graphic with disabledColor; while pressed with pressedColor.
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the Image or Text on the same object
    Color normalColor = Color::white();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

    // Interactable, enabled, active, and no CanvasGroup above forbids it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    Graphic* graphic() const;

    bool WantsPress() const override { return IsInteractable(); }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void LateUpdate() override;
    void OnDisable() override;

protected:
    void ApplyTint();
    bool pressed_ = false;
};

class Button final : public Selectable {
    ASH_COMPONENT(Button)
public:
    UIEvent<> onClick;
    std::vector<std::string> onClickCalls;  // content calls, see InvokeContentCalls

    // What a click does (also for code and tests): the listeners, then the content calls.
    void Press();
    void OnPointerClick(const PointerEventData&) override;
};

// An on/off switch. Setting isOn from code fires onValueChanged when the value changes, as a click
// does; SetIsOnWithoutNotify does not. `graphic` (a check mark) shows while on.
class Toggle final : public Selectable {
    ASH_COMPONENT(Toggle)
public:
    UIEvent<bool> onValueChanged;
    std::vector<std::string> onValueChangedCalls;
    Ref<Graphic> checkGraphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEventData&) override;
    void Start() override;
    void LateUpdate() override;

private:
    bool isOn_ = true;
};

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

// A vertical scroll area: dragging moves `content` up and down within the area (content's top
// stays between the area's top and where its bottom meets the area's bottom). What falls outside
// the area is clipped. After a release the content glides on and slows down.
class ScrollRect final : public Component, public PointerHandler {
    ASH_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the speed kept after one second
    float scrollSensitivity = 1;

    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    bool WantsDrag() const override { return isActiveAndEnabled(); }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void LateUpdate() override;

private:
    void Clamp();
    float ScrollRange() const;
    float velocity_ = 0;  // canvas units per second
    bool dragging_ = false;
};

// The on-screen stick. Pressing or dragging on its background moves the handle within the
// background's radius; Horizontal and Vertical are −1..1 (zero inside the dead zone, the vector
// never longer than 1). Releasing the pointer, Release() or OnPointerUp from code centre it. An
// input replay's stick override takes precedence while set. The background Image is on the same
// object, so its sprite can change (walk-only and run pictures).
class FixedJoystick final : public Component, public PointerHandler {
    ASH_COMPONENT(FixedJoystick)
public:
    float handleRange = 1;
    float deadZone = 0;
    Ref<RectTransform> handle;

    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return {Horizontal(), Vertical()}; }
    bool held() const { return pointerId_ != kNoPointer; }

    void Release();
    bool WantsPress() const override { return isActiveAndEnabled(); }
    bool WantsDrag() const override { return isActiveAndEnabled(); }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    static constexpr int kNoPointer = -1000;
    void FromPointer(Vector2 screen);
    void PlaceHandle();
    Vector2 input_;
    int pointerId_ = kNoPointer;
};

}  // namespace ash
