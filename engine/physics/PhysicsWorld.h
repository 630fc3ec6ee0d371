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
struct BodyState;
struct ColliderState;
struct HingeState;
struct RaycastHit;

// The physics subsystem: one Bullet world. Each fixed step it follows moved transforms, steps once,
// writes dynamic poses back, then dispatches the contacts and trigger overlaps gathered after the
// step as enter / stay / exit: to every component of the collider's object and of its body's
// object (when that is another one) that sits on an active object, both sides of each pair.
// Components talk to it; game code uses Physics:: and the components.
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

    // The live body a collider moves with: the nearest Rigidbody on its object or an ancestor.
    static Rigidbody* BodyFor(const Collider& c);
    // Hinge readings for HingeJoint.
    float HingeAngle(const HingeJoint& h) const;
    float HingeVelocity(const HingeJoint& h) const;

    struct Impl;
    Impl& impl();

private:
    // Pairs found in the next step's broad phase (a scene being built) or as bodies join.
    void Building(bool on);
    void Attach(ColliderState& cs);
    void Detach(ColliderState& cs);
    void RebuildBody(BodyState& bs);
    void EnsureHinge(HingeState& hs);
    void DropHinge(HingeState& hs);
    void ApplyHingeSettings(HingeState& hs);
    void SyncFromTransforms();
    void KeepHingeLimits();
    void WriteBack();

    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
};

}  // namespace ash
