#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace ash {

// Scales a canvas with the window. ScaleWithScreenSize blends, on a logarithmic scale, between
// matching the reference width (match 0) and the reference height (match 1), so that a portrait
// 1080 × 1920 layout fits other sizes.
class CanvasScaler final : public Component {
    ASH_COMPONENT(CanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    float ScaleFor(float screenWidth, float screenHeight) const;
};

}  // namespace ash
