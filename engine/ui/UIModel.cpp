/*
 * Defines the UIModel component, whose Reflect adds no field or event.
 */
#include "engine/ui/UIModel.h"

#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(UIModel)

void UIModel::Reflect(TypeInfo& t) { TypeBuilder<UIModel>{t}; }

}  // namespace ash
