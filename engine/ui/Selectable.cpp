/*
 * Tracks whether a control is pressed and shows its state as a tint. LateUpdate applies the tint
 * anew, so a change of `interactable`, `highlighted` or a CanvasGroup above needs no notice;
 * pointer events merely show it sooner.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"

namespace ash {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the control's own object, so a CanvasGroup there counts too.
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

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* g = graphic();
    if (!g) return;
    // The first match wins: disabled, then pressed, then highlighted.
    g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : highlighted ? highlightedColor : normalColor;
}

void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::OnDisable() {
    pressed_ = false;
    if (Graphic* g = graphic()) g->tint = normalColor;
}

}  // namespace ash
