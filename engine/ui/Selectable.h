#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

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
    // The control chosen by keys or a gamepad's d-pad (the menus' frame) shows brighter.
    bool highlighted = false;
    Color highlightedColor = Color(1.6f, 1.6f, 1.6f, 1);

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

// The content fields every selectable has, for the Reflect of each control.
template <class T>
void ReflectSelectable(TypeBuilder<T>& b) {
    b.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

}  // namespace ash
