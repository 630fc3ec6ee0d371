#pragma once

#include <limits>
#include <vector>

#include "engine/math/Vector3.h"

namespace ash {

class Collider;
class Rigidbody;
class Transform;

// The nearest thing a ray met. Pointers are valid for the current frame only.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, or null when static
    Transform* transform = nullptr;  // the collider's object
    Vector3 point;                   // world
    Vector3 normal;                  // world, unit, facing the ray
    float distance = 0.0f;           // metres from the origin
};

// Scene queries over enabled colliders. A layer mask is a bit mask over GameObject::layer.
// Rays ignore triggers and shapes they start inside; overlaps include triggers.
struct Physics {
    static constexpr int kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Nearest hit along `direction` (need not be unit) within maxDistance metres.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kAllLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = kAllLayers);
    // Every hit, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity, int layerMask = kAllLayers);
    // Nearest hit on the segment from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = kAllLayers);
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = kAllLayers);
    // Colliders whose shape meets the sphere.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers);
    // The same into a caller's list (cleared first), so a query made every scan allocates nothing.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results,
                                     int layerMask = kAllLayers);
    // Every enabled collider in the world (navigation gathers its sources from here).
    static std::vector<Collider*> AllColliders();

    // m/s² applied to every body that uses gravity; (0, -9.81, 0) unless changed.
    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
};

// Adds the physics subsystem to the engine (once) and registers the physics component types.
void InstallPhysics();

}  // namespace ash
