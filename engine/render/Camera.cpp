/*
 * Turns a camera's pose and lens settings into matrices, and converts points between world,
 * viewport and screen in both directions. World points pass through worldToCameraMatrix and
 * projectionMatrix; the way back undoes the same steps by hand from the field of view or the
 * orthographic size. All cameras share one target size held in this file, and the pixel-based
 * methods depend on it. A change to the projection must be mirrored in the two viewport methods,
 * or picking drifts from the picture.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(Camera)

void Camera::Reflect(TypeInfo& t) {
    TypeBuilder<Camera>(t)
        .Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
}

namespace {

// Zero or less means no size of its own; width and height then fall back to the window
// independently.
int gTargetW = 0, gTargetH = 0;

}  // namespace

void Camera::SetTargetSize(int width, int height) {
    gTargetW = width;
    gTargetH = height;
}

int Camera::targetWidth() { return gTargetW > 0 ? gTargetW : Input::screenWidth(); }
int Camera::targetHeight() { return gTargetH > 0 ? gTargetH : Input::screenHeight(); }

Camera* Camera::main() {
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    RenderRegistry<Camera>::ForEach([&](Camera& c) {
        // Among tagged cameras the highest depth wins, and on a tie the one visited first stays.
        // Untagged cameras matter only when no tagged one exists, and their depth is not compared.
        if (c.CompareTag("MainCamera")) {
            if (!tagged || c.depth > tagged->depth) tagged = &c;
        } else if (!any) {
            any = &c;
        }
    });
    return tagged ? tagged : any;
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The inverse of the camera's rigid pose (scale ignored): camera space keeps +x right, +y up
    // and +z forward, like the world.
    Quaternion inv = Quaternion::Inverse(transform()->rotation().normalized());
    Vector3 p = transform()->position();
    Matrix4x4 r = Matrix4x4::TRS({}, inv, Vector3::one());
    // Undoing the pose means subtracting p and then turning back, so the translation is the turned
    // −p. It goes into elements 12 to 14, the fourth column.
    Vector3 t = inv * (-p);
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

Matrix4x4 Camera::projectionMatrix() const {
    // Left-handed: visible depths are +z; they map to −1 (near) .. 1 (far) in clip space.
    Matrix4x4 p;
    // Keeps near above zero and far beyond near, so none of the divisions below meets a zero.
    float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
    float a = aspect();
    if (orthographic) {
        float h = std::max(1e-4f, orthographicSize);
        p.at(0, 0) = 1.0f / (h * a);
        p.at(1, 1) = 1.0f / h;
        p.at(2, 2) = 2.0f / (f - n);
        p.at(2, 3) = -(f + n) / (f - n);
    } else {
        float t = std::tan(Mathf::Clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        p.at(0, 0) = 1.0f / (t * a);
        p.at(1, 1) = 1.0f / t;
        // Row 3 copies z into w. At z = n the depth is ((f + n)n − 2fn) / (f − n) = −n, and
        // divided by w = n it gives −1; at z = f it gives 1.
        p.at(2, 2) = (f + n) / (f - n);
        p.at(2, 3) = -2.0f * f * n / (f - n);
        p.at(3, 2) = 1.0f;
        p.at(3, 3) = 0.0f;
    }
    return p;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 c = worldToCameraMatrix().MultiplyPoint(world);
    float w;
    Vector3 clip = projectionMatrix().MultiplyPoint(c, w);
    // A point level with the eye would divide by zero; the tiny w sends it far off the screen
    // instead. Points behind the camera are recognised by the negative z returned.
    if (std::fabs(w) < 1e-8f) w = 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

CameraRay Camera::ViewportPointToRay(const Vector2& vp) const {
    Vector3 dirCam, originCam;
    float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
    if (orthographic) {
        float h = orthographicSize;
        originCam = {nx * h * aspect(), ny * h, nearClipPlane};
        dirCam = Vector3::forward();
    } else {
        float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        dirCam = Vector3{nx * t * aspect(), ny * t, 1.0f}.normalized();
        // Moves the start out to the near plane. With a field of view of 60, viewport (0.5, 1) and
        // near 0.3, the direction is (0, 0.5, 0.866) and the origin (0, 0.173, 0.3).
        originCam = dirCam * (nearClipPlane / dirCam.z);
    }
    Quaternion q = transform()->rotation();
    return {transform()->position() + q * originCam, (q * dirCam).normalized()};
}

CameraRay Camera::ScreenPointToRay(const Vector2& screen) const {
    int w = std::max(1, pixelWidth()), h = std::max(1, pixelHeight());
    return ViewportPointToRay({screen.x / w, screen.y / h});
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
    } else {
        float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        // vp.z is depth along the forward axis, not length along the ray, so x and y grow in
        // proportion to it.
        local = {nx * t * aspect() * vp.z, ny * t * vp.z, vp.z};
    }
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    int w = std::max(1, pixelWidth()), h = std::max(1, pixelHeight());
    return ViewportToWorldPoint({s.x / w, s.y / h, s.z});
}

}  // namespace ash
