/*
 * Works out how many window pixels one canvas unit covers, from the window size and a reference
 * layout.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/math/Mathf.h"

namespace ash {

ASH_DEFINE_COMPONENT(CanvasScaler)

void CanvasScaler::Reflect(TypeInfo& t) {
    TypeBuilder<CanvasScaler>(t)
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ScaleFor(float w, float h) const {
    // An unusable reference size falls back to the constant factor.
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (w <= 0 || h <= 0) return 1.0f;
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // A window of 2160 × 1920 against 1080 × 1920 gives lw 1 and lh 0; match 0.5 yields 2^0.5,
    // about 1.41.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

}  // namespace ash
