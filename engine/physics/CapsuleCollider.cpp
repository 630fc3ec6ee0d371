/*
 * Supplies the capsule form of a collider. The setters store a value and then call ShapeChanged,
 * while GetWorldSegment and worldBox each compute the geometry afresh. Both read half.x as the
 * world radius and half.y as half the distance between the cap centres.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsInternal.h"

namespace ash {

ASH_DEFINE_COMPONENT(CapsuleCollider)

void CapsuleCollider::Reflect(TypeInfo& t) {
    TypeBuilder<CapsuleCollider>(t)
        .Field("isTrigger", &CapsuleCollider::isTrigger_)
        .Field("center", &CapsuleCollider::center_)
        .Field("friction", &CapsuleCollider::friction_)
        .Field("bounciness", &CapsuleCollider::bounciness_)
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::GetWorldSegment(Vector3& a, Vector3& b, float& radius) const {
    ShapeGeom g = ComputeGeom(*this);
    Vector3 axis = g.axis == 0 ? Vector3::right() : g.axis == 2 ? Vector3::forward() : Vector3::up();
    Vector3 u = g.rotation * axis * g.half.y;
    a = g.position - u;
    b = g.position + u;
    radius = g.half.x;
}

OrientedBox CapsuleCollider::worldBox() const {
    ShapeGeom g = ComputeGeom(*this);
    Vector3 h{g.half.x, g.half.x, g.half.x};
    // The caps add one radius at each end, so only the long axis grows: half.x 0.5 and half.y 0.5
    // along y give half extents of 0.5, 1 and 0.5.
    h[g.axis] += g.half.y;
    return {g.position, h, g.rotation};
}

}  // namespace ash
