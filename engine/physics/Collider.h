#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace ash {

class Rigidbody;
struct RaycastHit;
struct ColliderState;

// A box in world space: centre, half extents along its own axes, and the rotation of those axes.
struct OrientedBox {
    Vector3 center;
    Vector3 halfExtents;
    Quaternion rotation;
};

// Base of the collider components. A collider belongs to the nearest Rigidbody on its object or
// an ancestor; without one it is static, and when its transform moves the world follows at the
// next physics step. The layer of the collider's object decides which layer masks see it.
// Enabling, disabling, making a trigger or resizing take effect on queries at once and on contacts
// from the next step; a collider switched off inside a contact callback gets no further callbacks.
class Collider : public Component {
public:
    static constexpr const char* kTypeName = "Collider";
    enum class Kind { Box, Sphere, Capsule, Mesh };

    ~Collider() override;
    virtual Kind kind() const = 0;

    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit), pushes nothing and is ignored by rays.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool on);
    // Offset of the shape from the object's origin, in the object's local space (scaled with it).
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    // Surface: friction coefficient (0..1+) and bounciness (0 = no bounce, 1 = elastic).
    float friction() const { return friction_; }
    float bounciness() const { return bounciness_; }
    void SetFriction(float f);
    void SetBounciness(float b);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // Axis-aligned world bounds of the shape.
    void GetWorldBounds(Vector3& min, Vector3& max) const;
    // A box enclosing the shape in world space (exact for a box collider).
    virtual OrientedBox worldBox() const = 0;
    // The point of the shape nearest `p` (p itself when inside); mesh colliders use their bounds.
    Vector3 ClosestPoint(const Vector3& p) const;
    // A ray against this collider alone (whatever its enabled or trigger state); false when the ray
    // starts inside the shape or misses it within maxDistance.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const;

    // Engine lifecycle: the collider joins the physics world while it is enabled and active.
    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    // A copy has the same settings but no place in the physics world yet.
    Collider(const Collider& o);
    // Size settings changed: rebuild the physics shape.
    void ShapeChanged();

    bool isTrigger_ = false;
    Vector3 center_;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;

private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    ColliderState* state_ = nullptr;  // owned by the physics world while the collider is in it
};

}  // namespace ash
