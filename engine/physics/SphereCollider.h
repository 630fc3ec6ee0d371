#pragma once

#include "engine/physics/Collider.h"

namespace ash {

// A sphere of `radius` metres, scaled by the largest axis of the object's scale.
class SphereCollider final : public Collider {
    ASH_COMPONENT(SphereCollider)

public:
    Kind kind() const override { return Kind::Sphere; }
    float radius() const { return radius_; }
    void SetRadius(float r);
    OrientedBox worldBox() const override;
    // World centre and radius.
    Vector3 worldCenter() const;
    float worldRadius() const;

private:
    float radius_ = 0.5f;
};

}  // namespace ash
