#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace ash {
class Camera;
}

namespace game {

// On the main camera: keeps the horizontal view of the portrait layout on other screen shapes.
// `WidthOrHeight` 0 keeps the width of `DefaultResolution` in view; 1 keeps the authored vertical view.
class CameraConstantWidth : public ash::Component {
    ASH_COMPONENT(CameraConstantWidth)

public:
    ash::Vector2 DefaultResolution{1080.0f, 1920.0f};  // pixels
    float WidthOrHeight = 0.0f;                          // 0..1

    // The vertical field of view (degrees) that shows `hFovInDeg` across a screen of `aspectRatio`.
    static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

    void Start() override;
    void Update() override;

private:
    ash::Ref<ash::Camera> componentCamera;
    float initialSize = 0.0f;
    float targetAspect = 0.0f;
    float initialFov = 0.0f;
    float horizontalFov = 120.0f;
};

}  // namespace game
