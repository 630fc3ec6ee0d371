#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/RenderRegistry.h"

namespace ash {

// A ray from a camera into the scene; `direction` has unit length.
struct CameraRay {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Looks along its object's forward (+z) axis. The picture fills the render target (the window, or
// an off-screen image); screen points are target pixels from the bottom left, as Input reports them.
class Camera final : public Component, public RenderRegistration {
    ASH_COMPONENT(Camera)

public:
    bool orthographic = false;
    float fieldOfView = 60.0f;       // vertical, degrees
    float orthographicSize = 5.0f;   // half the view's height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor = Color::FromBytes(20, 20, 24);
    // Cameras draw in rising depth order; the highest-depth camera tagged "MainCamera" is `main`.
    float depth = 0.0f;

    // The camera tagged "MainCamera" (else the first live camera), or null.
    static Camera* main();
    // Size of the render target every camera draws to, in pixels (the window by default).
    static void SetTargetSize(int width, int height);
    static int targetWidth();
    static int targetHeight();

    int pixelWidth() const { return targetWidth(); }
    int pixelHeight() const { return targetHeight(); }
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // Screen pixels from the bottom left; z is the distance in front of the camera (world units).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Viewport coordinates 0..1 from the bottom left; z as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // The point at distance z in front of the camera under a screen or viewport position.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    CameraRay ScreenPointToRay(const Vector2& screen) const;
    CameraRay ViewportPointToRay(const Vector2& viewport) const;

    void OnEnable() override { RenderRegistry<Camera>::Add(this); }
    void OnDisable() override { RenderRegistry<Camera>::Remove(this); }
};

}  // namespace ash
