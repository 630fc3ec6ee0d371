#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace ash {

// Root of an interface tree drawn over the 3D view, covering the window. Children draw in sibling
// order (the first behind); canvases draw in order of sortingOrder. A canvas inside another
// canvas is laid out as an ordinary child.
class Canvas final : public Component {
    ASH_COMPONENT(Canvas)
public:
    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;
    Canvas& operator=(const Canvas&) = delete;
    // Every canvas that exists, in no particular order (whether live is the caller's question): the
    // interface finds its canvases here each frame rather than walking every object of the scene.
    static const std::vector<Canvas*>& All();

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

}  // namespace ash
