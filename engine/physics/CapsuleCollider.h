#pragma once

#include "engine/physics/Collider.h"

namespace ash {

// A capsule: `height` is the full length in metres including both caps, along local axis
// `direction` (0 = x, 1 = y, 2 = z); a height below twice the radius makes it a sphere.
class CapsuleCollider final : public Collider {
    ASH_COMPONENT(CapsuleCollider)

public:
    Kind kind() const override { return Kind::Capsule; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
    OrientedBox worldBox() const override;
    // World segment between the centres of the two caps, and the world radius.
    void GetWorldSegment(Vector3& a, Vector3& b, float& radius) const;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace ash
