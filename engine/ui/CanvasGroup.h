#pragma once

#include "engine/core/Component.h"

namespace ash {

// Fades and switches off a whole subtree: alpha multiplies every graphic below; without
// interactable its controls act disabled; without blocksRaycasts pointers pass through it.
class CanvasGroup final : public Component {
    ASH_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace ash
