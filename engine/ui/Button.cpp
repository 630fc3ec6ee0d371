/*
 * Binds a button's fields for reflection and turns a click into its listeners, then its content
 * calls, unless the button is not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(Button)

void Button::Reflect(TypeInfo& t) {
    TypeBuilder<Button> b(t);
    ReflectSelectable(b);
    b.Field("onClick", &Button::onClickCalls);
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
    InvokeContentCalls(onClickCalls, "", gameObject());
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace ash
