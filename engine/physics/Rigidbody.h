#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace ash {

struct BodyState;

enum class ForceMode {
    Force,           // newtons, over the step: v += F / m · dt
    Acceleration,    // m/s², over the step: v += a · dt
    Impulse,         // newton-seconds, at once: v += J / m
    VelocityChange,  // m/s, at once: v += Δv
};

// Bits of Rigidbody::constraints: world axes along which the body may not move or turn.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// A moving body. Its colliders are those on its object and on descendants up to the next body;
// mass is spread over their volumes. A dynamic body writes its pose to the transform after every
// step; a kinematic one follows its transform and pushes dynamic bodies without being pushed.
// Setting the transform of a dynamic body moves (teleports) it.
class Rigidbody final : public Component {
    ASH_COMPONENT(Rigidbody)

public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass() const { return mass_; }  // kilograms
    void SetMass(float kg);
    // Linear velocity in m/s, world space.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    // Angular velocity in radians per second, world space.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // Cap on the angular speed, radians per second.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radPerSecond);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    // Linear and angular damping per second (0 = none).
    float drag() const { return drag_; }
    float angularDrag() const { return angularDrag_; }
    void SetDrag(float d);
    void SetAngularDrag(float d);
    int constraints() const { return constraints_; }
    void SetConstraints(int bits);
    bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool on);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // A force applied at a world point (adds the torque about the centre of mass).
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

    // World pose of the body (its object's transform).
    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic bodies: moves there during the next step (pushing what is in the way); dynamic bodies
    // are placed there at once.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);
    // World centre of mass.
    Vector3 worldCenterOfMass() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 50.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = kFreezeNone;
    // Velocities before the body joins the world (content may give a start velocity).
    Vector3 velocity_;
    Vector3 angularVelocity_;
    BodyState* state_ = nullptr;  // owned by the physics world while the body is in it
};

}  // namespace ash
