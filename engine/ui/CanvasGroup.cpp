/*
 * Binds the group's settings for reflection; Selectable::IsInteractable is where interactable
 * takes effect on controls.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(CanvasGroup)

void CanvasGroup::Reflect(TypeInfo& t) {
    TypeBuilder<CanvasGroup>(t)
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace ash
