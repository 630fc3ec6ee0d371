#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace ash {

// Root of an interface tree drawn over the 3D view, covering the window. Children draw in sibling
// order (the first behind); canvases draw in order of sortingOrder. A canvas inside another
// canvas is laid out as an ordinary child.
class Canvas final : public Component {
    ASH_COMPONENT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // both cover the window
    int sortingOrder = 0;

    // Window pixels per canvas unit, from the CanvasScaler beside it (1 without one).
    float scaleFactor() const;
    // The canvas rectangle in canvas units: the window divided by scaleFactor.
    Rect rect() const;
    Affine2 toScreen() const { float s = scaleFactor(); return Affine2::Scale(s, s); }
    // The root canvas above an object, or null.
    static Canvas* Of(const Transform& t);
};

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
