/*
 * Steers an object along a path one physics step at a time. Setting a destination or path stores
 * the corners, the index of the corner ahead and the mesh version they were planned on. Each fixed
 * step replans if that version is stale, advances the corner index, picks a speed from the
 * distance left and passes a flat velocity to `Drive`. When there is nothing to follow, `Halt`
 * cuts the agent's own motion once, and `Hold` then brakes whatever pushes the body afterwards.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"

namespace ash {

ASH_DEFINE_COMPONENT(NavMeshAgent)

void NavMeshAgent::Reflect(TypeInfo& t) {
    TypeBuilder<NavMeshAgent>(t)
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("areaMask", &NavMeshAgent::areaMask)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped);
}

namespace {

// Below this the agent counts as arrived, metres.
constexpr float kArrived = 0.01f;

// Ignoring height keeps a corner reachable when the object's origin sits above or below the mesh.
float FlatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The tuning fields are public, so negative, infinite and NaN values are caught here before they
// reach a velocity.
float NonNegative(float v, float fallback) { return std::isfinite(v) && v >= 0.0f ? v : fallback; }

}  // namespace

Vector3 NavMeshAgent::position() const { return transform()->position() - Vector3::up() * baseOffset; }

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
    return NavMesh::CalculatePath(position(), target, areaMask, path);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // The request is kept even when planning fails, so `Replan` tries it again once a new mesh
    // arrives.
    requested_ = target;
    hasRequest_ = true;
    meshVersion_ = NavMesh::version();
    NavMeshPath p;
    if (!CalculatePath(target, p)) {
        path_.ClearCorners();
        corner_ = 0;
        return false;
    }
    path_ = std::move(p);
    // Corner 0 is where the path starts, so steering begins at corner 1 when there is one.
    corner_ = path_.corners.size() > 1 ? 1 : 0;
    return true;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
    if (path.corners.empty()) {
        ResetPath();
        return false;
    }
    path_ = path;
    // A later replan aims for the end of this path, which for a partial path is not the target
    // first asked for.
    requested_ = path.corners.back();
    hasRequest_ = true;
    meshVersion_ = NavMesh::version();
    corner_ = path_.corners.size() > 1 ? 1 : 0;
    return true;
}

void NavMeshAgent::ResetPath() {
    // Speed and `driving_` stay as they are; the next fixed step finds no path and halts the body.
    path_.ClearCorners();
    hasRequest_ = false;
    corner_ = 0;
}

void NavMeshAgent::Warp(const Vector3& p) {
    ResetPath();
    transform()->SetPosition(p + Vector3::up() * baseOffset);
    if (Rigidbody* rb = gameObject()->GetComponent<Rigidbody>(); rb && !rb->isKinematic()) rb->SetVelocity(Vector3::zero());
    currentSpeed_ = 0.0f;
    desiredVelocity_ = Vector3::zero();
    driving_ = false;
}

Vector3 NavMeshAgent::destination() const { return hasPath() ? path_.corners.back() : (hasRequest_ ? requested_ : position()); }

Vector3 NavMeshAgent::steeringTarget() const { return hasPath() ? path_.corners[corner_] : position(); }

float NavMeshAgent::remainingDistance() const {
    if (!hasPath()) return 0.0f;
    float d = FlatDistance(position(), path_.corners[corner_]);
    // From (0, 0, 0) with corners (3, 0, 0) and (3, 0, 4) ahead, this gives 3 + 4 = 7.
    for (size_t i = corner_ + 1; i < path_.corners.size(); ++i) d += FlatDistance(path_.corners[i - 1], path_.corners[i]);
    return d;
}

void NavMeshAgent::OnDisable() {
    // A body the agent isn't moving keeps its velocity.
    if (driving_) Halt();
}

void NavMeshAgent::Replan() {
    // Stamped before planning, so a failed plan waits for the next mesh instead of being retried
    // each step.
    meshVersion_ = NavMesh::version();
    if (!hasRequest_) return;
    // A failed plan keeps the old path: walking on is less surprising than freezing.
    NavMeshPath p;
    if (!CalculatePath(requested_, p)) return;
    path_ = std::move(p);
    corner_ = path_.corners.size() > 1 ? 1 : 0;
}

// Can skip several close corners in one call but stops at the last, which keeps `corner_` a valid
// index.
void NavMeshAgent::AdvanceCorners(const Vector3& pos, float reach) {
    while (corner_ + 1 < path_.corners.size() && FlatDistance(pos, path_.corners[corner_]) <= reach) ++corner_;
}

void NavMeshAgent::FixedUpdate() {
    const float dt = Time::fixedDeltaTime;
    if (hasRequest_ && meshVersion_ != NavMesh::version()) Replan();
    if (!hasPath() || isStopped || !(dt > 0.0f)) {
        currentSpeed_ = 0.0f;
        desiredVelocity_ = Vector3::zero();
        if (driving_) Halt();
        Hold(dt);
        return;
    }
    const float maxSpeed = NonNegative(speed, 0.0f);
    const float accel = NonNegative(acceleration, 0.0f);
    const Vector3 pos = position();
    // The reach covers at least one step of travel, so a fast agent can't jump back and forth over
    // a corner: at 10 m/s and 0.02 s it is 0.2 m.
    AdvanceCorners(pos, std::max(0.1f, maxSpeed * dt));

    const float toStop = remainingDistance() - NonNegative(stoppingDistance, 0.0f);
    if (toStop <= kArrived) {
        currentSpeed_ = 0.0f;
        desiredVelocity_ = Vector3::zero();
        if (driving_) Halt();
        Hold(dt);
        return;
    }
    float want = maxSpeed;
    // The highest speed that can still brake to zero in the distance left, from v² = 2as. With
    // acceleration 8, 0.25 m left allows 2 m/s, and 3.5 m/s starts to drop at about 0.77 m.
    if (autoBraking) want = std::min(want, std::sqrt(2.0f * accel * toStop));
    currentSpeed_ = Mathf::MoveTowards(currentSpeed_, want, accel * dt);
    // Never step past the stopping point.
    currentSpeed_ = std::min(currentSpeed_, toStop / dt);

    const Vector3 target = path_.corners[corner_];
    Vector3 dir(target.x - pos.x, 0.0f, target.z - pos.z);
    const float len = dir.magnitude();
    desiredVelocity_ = len > 1e-5f ? dir * (currentSpeed_ / len) : Vector3::zero();
    Drive(desiredVelocity_, dt);
}

void NavMeshAgent::Drive(const Vector3& v, float dt) {
    Rigidbody* rb = gameObject()->GetComponent<Rigidbody>();
    Transform* t = transform();
    if (rb && !rb->isKinematic()) {
        Vector3 now = rb->velocity();
        // Only x and z are replaced, so gravity and falls stay with the physics.
        rb->SetVelocity(Vector3(v.x, now.y, v.z));
        rb->WakeUp();
    } else if (rb) {
        rb->MovePosition(t->position() + v * dt);
    } else {
        t->SetPosition(t->position() + v * dt);
    }
    driving_ = true;
    // Below 0.01 m/s the direction is too weak to face along.
    if (updateRotation && v.sqrMagnitude() > 1e-4f) {
        Quaternion q = Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(v), NonNegative(angularSpeed, 0.0f) * dt);
        if (rb)
            rb->MoveRotation(q);
        else
            t->SetRotation(q);
    }
}

void NavMeshAgent::Hold(float dt) {
    // A character's capsule is frictionless, so a body the agent stands still would slide on
    // after any push (a door leaf, another character): it brakes at the agent's acceleration.
    Rigidbody* rb = gameObject()->GetComponent<Rigidbody>();
    if (!rb || rb->isKinematic() || !(dt > 0.0f)) return;
    const Vector3 v = rb->velocity();
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    if (flat <= 0.0f) return;
    // Scaling both axes alike keeps the direction, and the floor at 0 prevents a reversal. At 2
    // m/s, acceleration 8 and 0.02 s the factor is 1.84 / 2 = 0.92.
    const float slower = std::max(0.0f, flat - NonNegative(acceleration, 0.0f) * dt) / flat;
    rb->SetVelocity(Vector3(v.x * slower, v.y, v.z * slower));
}

void NavMeshAgent::Halt() {
    if (Rigidbody* rb = gameObject()->GetComponent<Rigidbody>(); rb && !rb->isKinematic()) {
        Vector3 now = rb->velocity();
        rb->SetVelocity(Vector3(0.0f, now.y, 0.0f));
    }
    // Cleared so that later steps leave a push to the gradual braking in `Hold` instead of zeroing
    // it.
    driving_ = false;
}

}  // namespace ash
