/*
 * Connects a collider to the physics world and answers geometric queries about it. Enabling and
 * disabling add and remove it, and the setters report changes through ShapeChanged while state_ is
 * set. Queries use the geometry kept in that state, or work it out from the component when there
 * is none.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace ash {

Collider::Collider(const Collider& o)
    : Component(o), isTrigger_(o.isTrigger_), center_(o.center_), friction_(o.friction_), bounciness_(o.bounciness_) {}

Collider::~Collider() = default;

void Collider::OnEnable() {
    if (auto* w = PhysicsWorld::Current()) w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (state_)
        if (auto* w = PhysicsWorld::Current()) w->ColliderChanged(*this);
}

void Collider::SetTrigger(bool on) {
    // Setting the same value again returns early, so the world is not told of a change that did
    // not happen.
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void Collider::SetFriction(float f) {
    friction_ = f;
    ShapeChanged();
}

void Collider::SetBounciness(float b) {
    bounciness_ = b;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (state_) return state_->body ? state_->body->rb : nullptr;
    return PhysicsWorld::BodyFor(*this);
}

namespace {

ShapeGeom GeomOf(const Collider& c, const ColliderState* s) {
    if (s) {
        // Brings the stored geometry up to date before it is copied, which is why the const is
        // cast away in a read-only query.
        RefreshGeom(*const_cast<ColliderState*>(s));
        return s->geom;
    }
    return ComputeGeom(c);
}

}  // namespace

void Collider::GetWorldBounds(Vector3& min, Vector3& max) const {
    ShapeGeom g = GeomOf(*this, state_);
    // A mesh shape without mesh data has nothing to measure, so its worldBox stands in for it.
    if (g.kind == Kind::Mesh && !g.mesh) {
        OrientedBox b = worldBox();
        g.kind = Kind::Box;
        g.position = b.center;
        g.rotation = b.rotation;
        g.half = b.halfExtents;
    }
    ShapeAabb(g, min, max);
}

Vector3 Collider::ClosestPoint(const Vector3& p) const { return ClosestPointOnShape(GeomOf(*this, state_), p); }

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const {
    float len = direction.magnitude();
    // The negated comparisons also reject NaN, which a plain len <= 0 test would let through.
    if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return false;
    Vector3 dir = direction / len;
    float t;
    Vector3 n;
    // Even an infinite maxDistance is cut to 10000. Since dir has unit length, t is a true
    // distance whatever the length of direction, and hit is left untouched on a miss.
    if (!RayShape(GeomOf(*this, state_), origin, dir, std::min(maxDistance, 1.0e4f), t, n)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = t;
    hit.point = origin + dir * t;
    hit.normal = n;
    hit.transform = const_cast<Collider*>(this)->transform();
    hit.rigidbody = attachedRigidbody();
    return true;
}

}  // namespace ash
