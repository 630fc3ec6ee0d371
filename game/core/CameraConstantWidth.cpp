/*
 * Refits the camera's view to the screen's shape every frame. Start records the authored size and
 * angle, and Update computes from those records, not from its own last result, so repeated changes
 * of shape add no drift.
 */
#include "game/core/CameraConstantWidth.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"

namespace game {

ASH_DEFINE_COMPONENT(CameraConstantWidth)

void CameraConstantWidth::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CameraConstantWidth>(t)
        .Field("DefaultResolution", &CameraConstantWidth::DefaultResolution)
        .Field("WidthOrHeight", &CameraConstantWidth::WidthOrHeight);
}

namespace {
constexpr float kPi = 3.14159265358979f;
float Lerp(float a, float b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
}  // namespace

float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    float hFovInRads = hFovInDeg * kPi / 180.0f;
    return 2.0f * std::atan(std::tan(hFovInRads / 2.0f) / aspectRatio) * 180.0f / kPi;
}

void CameraConstantWidth::Start() {
    componentCamera = GetComponent<ash::Camera>();
    if (!componentCamera) return;
    initialSize = componentCamera->orthographicSize;
    targetAspect = DefaultResolution.y != 0.0f ? DefaultResolution.x / DefaultResolution.y : 1080.0f / 1920.0f;
    initialFov = componentCamera->fieldOfView;
    // With the ratio inverted the same formula gives the horizontal angle: 60 degrees vertical at
    // 1080 by 1920 gives about 36.
    horizontalFov = CalcVerticalFov(initialFov, 1.0f / targetAspect);
}

void CameraConstantWidth::Update() {
    ash::Camera* cam = componentCamera.Get();
    if (!cam) return;
    float aspect = cam->aspect();
    if (!(aspect > 0.0f)) return;  // no render target yet
    // With size 5, target 0.5625 and aspect 0.75, WidthOrHeight 0 gives 3.75, 1 gives 5 and 0.5
    // gives 4.375.
    if (cam->orthographic)
        cam->orthographicSize = Lerp(initialSize * (targetAspect / aspect), initialSize, WidthOrHeight);
    else
        cam->fieldOfView = Lerp(CalcVerticalFov(horizontalFov, aspect), initialFov, WidthOrHeight);
}

}  // namespace game
