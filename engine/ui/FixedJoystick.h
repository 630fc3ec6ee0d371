#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace ash {

// The on-screen stick. Pressing or dragging on its background moves the handle within the
// background's radius; Horizontal and Vertical are −1..1 (zero inside the dead zone, the vector
// never longer than 1). Releasing the pointer, Release() or OnPointerUp from code centre it. An
// input replay's stick override takes precedence while set. On a desktop the W A S D and arrow
// keys, or else a gamepad's left stick, push the stick while no pointer holds it (and the
// component is on). The background Image is on the same
// object, so its sprite can change (walk-only and run pictures).
class FixedJoystick final : public Component, public PointerHandler {
    ASH_COMPONENT(FixedJoystick)
public:
    float handleRange = 1;
    float deadZone = 0;
    Ref<RectTransform> handle;
    bool useKeys = true;

    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return {Horizontal(), Vertical()}; }
    // The stick from the keyboard or a gamepad (zero when not in use).
    Vector2 KeyAxes() const;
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
