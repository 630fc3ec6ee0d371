/*
 * Holds an on/off state, flipped by clicks while interactable, and shows it by switching the check
 * graphic's whole object on or off.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(Toggle)

void Toggle::Reflect(TypeInfo& t) {
    TypeBuilder<Toggle> b(t);
    ReflectSelectable(b);
    b.Field("isOn", &Toggle::isOn_).Field("graphic", &Toggle::checkGraphic).Field("onValueChanged", &Toggle::onValueChangedCalls);
}

void Toggle::SetIsOn(bool on) {
    // Setting the same value again notifies nobody, which also stops a listener that sets it back
    // to `on` from looping.
    if (on == isOn_) return;
    // The state changes before the callbacks run, so listeners see the new value.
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

// Brings the graphic in line with the loaded state without calling listeners.
void Toggle::Start() {
    if (Graphic* g = checkGraphic.Get()) g->gameObject()->SetActive(isOn_);
}

void Toggle::LateUpdate() { Selectable::LateUpdate(); }

}  // namespace ash
