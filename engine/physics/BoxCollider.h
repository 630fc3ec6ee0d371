#pragma once

#include "engine/physics/Collider.h"

namespace ash {

// A box: `size` in metres along the object's local axes, scaled by the object's scale.
class BoxCollider final : public Collider {
    ASH_COMPONENT(BoxCollider)

public:
    Kind kind() const override { return Kind::Box; }
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& s);
    OrientedBox worldBox() const override;

private:
    Vector3 size_ = Vector3::one();
};

}  // namespace ash
