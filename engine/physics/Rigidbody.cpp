/*
 * Holds a body's settings and applies them to its Bullet body while the physics world has one.
 * Enabling the component hands it to the world and disabling takes it back; in between, state_
 * leads to the live body, and while it is null the stored fields are all there is. Setters store
 * the value first and then, if the body is live, either ask the world to re-read it or write
 * straight to Bullet. Forces and velocity writes reach Bullet only for dynamic bodies, while
 * position calls go through the transform.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace ash {

ASH_DEFINE_COMPONENT(Rigidbody)

void Rigidbody::Reflect(TypeInfo& t) {
    // Fields are bound as member pointers, so a value stored through them bypasses the setters,
    // including the mass floor and the call to the world.
    TypeBuilder<Rigidbody>(t)
        .Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("constraints", &Rigidbody::constraints_)
        .Field("velocity", &Rigidbody::velocity_)
        .Field("angularVelocity", &Rigidbody::angularVelocity_);
}

// Velocities come from the getters, so copying a moving body takes its current speed rather than
// the last stored one. state_ is left out and starts null: the copy has no Bullet body of its own
// until it is enabled.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      constraints_(o.constraints_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    if (auto* w = PhysicsWorld::Current()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(*this);
}

namespace {
// Without a state there is nothing to update, and the setter's stored value is enough.
void Changed(Rigidbody& rb, BodyState* s) {
    if (s)
        if (auto* w = PhysicsWorld::Current()) w->BodyChanged(rb);
}
}  // namespace

void Rigidbody::SetMass(float kg) {
    // Bullet treats zero mass as a static body, so zero and negative values become 1e-4. NaN fails
    // the comparison and lands there too.
    mass_ = kg > 0.0f ? kg : 1e-4f;
    Changed(*this, state_);
}

Vector3 Rigidbody::velocity() const { return state_ ? FromBt(state_->rigid()->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    // A live kinematic body only has the value stored; its Bullet velocity is left alone.
    if (state_ && !isKinematic_) {
        state_->rigid()->setLinearVelocity(ToBt(v));
        // A sleeping body would not move with its new velocity, so it is woken. Setting zero
        // leaves a sleeper asleep.
        if (v.sqrMagnitude() > 0.0f) state_->rigid()->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return state_ ? FromBt(state_->rigid()->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (state_ && !isKinematic_) {
        state_->rigid()->setAngularVelocity(ToBt(w));
        if (w.sqrMagnitude() > 0.0f) state_->rigid()->activate(true);
    }
}

void Rigidbody::SetMaxAngularVelocity(float radPerSecond) { maxAngularVelocity_ = std::max(0.0f, radPerSecond); }

void Rigidbody::SetKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    // Clears the momentum of the dynamic phase. This calls Bullet directly because SetVelocity
    // would skip the body now that isKinematic_ is set.
    if (state_ && on) {
        state_->rigid()->setLinearVelocity(btVector3(0, 0, 0));
        state_->rigid()->setAngularVelocity(btVector3(0, 0, 0));
    }
    Changed(*this, state_);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity_ = on;
    Changed(*this, state_);
}

void Rigidbody::SetDrag(float d) {
    drag_ = d;
    Changed(*this, state_);
}

void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = d;
    Changed(*this, state_);
}

void Rigidbody::SetConstraints(int bits) {
    constraints_ = bits;
    Changed(*this, state_);
}

void Rigidbody::SetFreezeRotation(bool on) {
    // Position bits survive both ways: with 2 set, turning on gives 2 | 112 = 114, and turning off
    // gives 2 again.
    SetConstraints(on ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    btRigidBody* b = state_->rigid();
    btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(v); break;
        // Multiplying by mass cancels Bullet's division: 3 m/s² on 2 kg becomes 6 N, which again
        // accelerates by 3.
        case ForceMode::Acceleration: b->applyCentralForce(v * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(v); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(v * mass_); break;
    }
    // Bullet does not integrate sleeping bodies, so without this the push would have no effect on
    // one at rest.
    b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    btRigidBody* b = state_->rigid();
    btVector3 v = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(v); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(v); break;
        // Per unit of inertia: turn the angular acceleration or change into a torque.
        case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * v); break;
        // Adding to the velocity directly needs no inertia tensor.
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + v); break;
    }
    b->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode) {
    if (!state_ || isKinematic_) return;
    btRigidBody* b = state_->rigid();
    // Bullet takes the offset from the centre of mass in world axes, not from the transform's
    // origin.
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    btVector3 v = ToBt(f);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) v *= mass_;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) b->applyForce(v, rel);
    else b->applyImpulse(v, rel);
    b->activate(true);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::MovePosition(const Vector3& p) { transform()->SetPosition(p); }
void Rigidbody::MoveRotation(const Quaternion& q) { transform()->SetRotation(q); }

// May differ from position(), since the centre of mass need not be at the object's origin. Without
// a live body the origin stands in for it.
Vector3 Rigidbody::worldCenterOfMass() const {
    if (state_) return FromBt(state_->rigid()->getCenterOfMassPosition());
    return transform()->position();
}

void Rigidbody::Sleep() {
    if (state_ && !isKinematic_) {
        // Velocities are cleared first so that a later wake does not resume the old motion.
        state_->rigid()->setLinearVelocity(btVector3(0, 0, 0));
        state_->rigid()->setAngularVelocity(btVector3(0, 0, 0));
        state_->rigid()->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (state_) state_->rigid()->activate(true);
}

bool Rigidbody::IsSleeping() const { return state_ && !isKinematic_ && !state_->rigid()->isActive(); }

}  // namespace ash
