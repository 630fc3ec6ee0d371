/*
 * Makes a sphere's tunable values known to reflection and answers world-space questions by running
 * ComputeGeom at each call, so no cached result here can go stale.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsInternal.h"

namespace ash {

ASH_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::Reflect(TypeInfo& t) {
    TypeBuilder<SphereCollider>(t)
        .Field("isTrigger", &SphereCollider::isTrigger_)
        .Field("center", &SphereCollider::center_)
        .Field("friction", &SphereCollider::friction_)
        .Field("bounciness", &SphereCollider::bounciness_)
        .Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float r) {
    // The radius is stored before ShapeChanged runs, so whatever reacts to the change reads the
    // new value.
    radius_ = r;
    ShapeChanged();
}

Vector3 SphereCollider::worldCenter() const { return ComputeGeom(*this).position; }
float SphereCollider::worldRadius() const { return ComputeGeom(*this).half.x; }

OrientedBox SphereCollider::worldBox() const {
    ShapeGeom g = ComputeGeom(*this);
    // half.x serves all three axes, so the box is a cube around the sphere.
    return {g.position, {g.half.x, g.half.x, g.half.x}, g.rotation};
}

}  // namespace ash
