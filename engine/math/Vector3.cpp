/*
 * Moves one vector towards another by turning it or by damped following. Slerp and RotateTowards
 * split each vector into length and unit direction, turn the direction with RotateUnit and scale
 * it back; vectors too short to have a direction take a straight path. SmoothDamp keeps its state
 * in the caller's velocity, which must be passed back on each step.
 */
#include "engine/math/Vector3.h"

#include "engine/math/Quaternion.h"

namespace ash {

namespace {

// Rotates unit vector a towards unit vector b by angle (radians) in their common plane.
Vector3 RotateUnit(const Vector3& a, const Vector3& b, float angle) {
    Vector3 axis = Vector3::Cross(a, b);
    if (axis.sqrMagnitude() < 1e-12f) {
        // Opposite or equal directions: pick any perpendicular axis.
        axis = Vector3::Cross(a, std::fabs(a.y) < 0.99f ? Vector3::up() : Vector3::right());
    }
    return Quaternion::AngleAxis(angle * Mathf::Rad2Deg, axis.normalized()) * a;
}

}  // namespace

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float ma = a.magnitude(), mb = b.magnitude();
    if (ma < 1e-6f || mb < 1e-6f) return Lerp(a, b, t);
    Vector3 ua = a / ma, ub = b / mb;
    float angle = Angle(ua, ub) * Mathf::Deg2Rad;
    return RotateUnit(ua, ub, angle * t) * Mathf::LerpUnclamped(ma, mb, t);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    float mc = current.magnitude(), mt = target.magnitude();
    if (mc < 1e-6f || mt < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 uc = current / mc, ut = target / mt;
    float angle = Angle(uc, ut) * Mathf::Deg2Rad;
    float step = std::fmin(angle, maxRadiansDelta);
    // Once the directions agree there is no plane to turn in, so the target direction is taken as
    // it is.
    Vector3 dir = angle < 1e-6f ? ut : RotateUnit(uc, ut, step);
    return dir * Mathf::MoveTowards(mc, mt, maxMagnitudeDelta);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero.
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715 = 0.368.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTo = target;
    // Limiting the distance that pulls on the value is what limits its speed; t below is the
    // target moved to match.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    Vector3 t = current - change;
    Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * exp;
    Vector3 output = t + (change + temp) * exp;
    // Positive when the output has passed the target: going from 0 to 10, an output of 11 gives 10
    // * 1. It then stops on the target with zero velocity.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

}  // namespace ash
