/*
 * Supplies the box form of a collider: worldBox computes its geometry afresh on each call, and
 * SetSize stores the new size before ShapeChanged, so whoever is told of the change reads the new
 * value.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsInternal.h"

namespace ash {

ASH_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::Reflect(TypeInfo& t) {
    TypeBuilder<BoxCollider>(t)
        .Field("isTrigger", &BoxCollider::isTrigger_)
        .Field("center", &BoxCollider::center_)
        .Field("friction", &BoxCollider::friction_)
        .Field("bounciness", &BoxCollider::bounciness_)
        .Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}

OrientedBox BoxCollider::worldBox() const {
    ShapeGeom g = ComputeGeom(*this);
    return {g.position, g.half, g.rotation};
}

}  // namespace ash
