#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/math/Vector3.h"

namespace ash {

class Collider;
class HingeJoint;
class Rigidbody;
struct RaycastHit;

// The physics subsystem: one Bullet world. Each fixed step it follows moved transforms, steps once,
// writes dynamic poses back, then dispatches the contacts and trigger overlaps gathered after the
// step as enter / stay / exit. Components talk to it; game code uses Physics:: and the components.
class PhysicsWorld final : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld* Current();

    void FixedStep(float dt) override;
    void SceneUnloaded() override;

    // Queries (see Physics.h).
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 RaycastHit* hit);
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                    std::vector<RaycastHit>& out);
    void OverlapSphere(const Vector3& center, float radius, int layerMask, std::vector<Collider*>& out);
    void ForEachCollider(const std::function<void(Collider&)>& fn) const;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);

    // Component hooks.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void BodyChanged(Rigidbody& b);
    void AddHinge(HingeJoint& h);
    void RemoveHinge(HingeJoint& h);
    void HingeChanged(HingeJoint& h);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
};

}  // namespace ash
