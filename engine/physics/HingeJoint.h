#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"

namespace ash {

class Rigidbody;
struct HingeState;

// Angle range of a hinge, degrees relative to the pose the joint started in.
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;        // 0 = stops dead at a limit, 1 = bounces back at full speed
    float bounceMinVelocity = 0.2f;  // rad/s of the hinge; slower hits do not bounce
    float contactDistance = 0.0f;    // degrees; kept for content, the solver uses its own margin
};

// A torsional spring pulling the hinge towards targetPosition (degrees): torque in newton-metres =
// spring × (target − angle in radians) − damper × angular velocity in radians per second.
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};

template <>
struct FieldTraits<JointLimits> {
    static constexpr const char* name = "JointLimits";
    static bool Read(JsonView j, JointLimits& v, const FieldContext&, std::string& err);
    static Json Write(const JointLimits& v);
};
template <>
struct FieldTraits<JointSpring> {
    static constexpr const char* name = "JointSpring";
    static bool Read(JsonView j, JointSpring& v, const FieldContext&, std::string& err);
    static Json Write(const JointSpring& v);
};

// Joins the Rigidbody of its object to `connectedBody` (or to the world when none) so that it only
// turns about `axis` through `anchor` (both in the object's local space). The angle is signed, in
// degrees, zero in the pose the joint was created in, and positive for a turn by the right-hand
// rule about the axis (as Quaternion::AngleAxis turns). Settings may change at any time and hold
// from the next step.
class HingeJoint final : public Component {
    ASH_COMPONENT(HingeJoint)

public:
    HingeJoint() = default;
    HingeJoint(const HingeJoint& o);
    ~HingeJoint() override;

    float angle() const;     // degrees
    float velocity() const;  // degrees per second, positive when the angle grows

    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool on);
    const JointLimits& limits() const { return limits_; }
    void SetLimits(const JointLimits& l);
    bool useSpring() const { return useSpring_; }
    void SetUseSpring(bool on);
    const JointSpring& spring() const { return spring_; }
    void SetSpring(const JointSpring& s);

    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& anchor() const { return anchor_; }
    const Vector3& axis() const { return axis_; }
    void SetAnchor(const Vector3& a);
    void SetAxis(const Vector3& a);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 axis_ = Vector3::up();
    bool useLimits_ = false;
    JointLimits limits_;
    bool useSpring_ = false;
    JointSpring spring_;
    HingeState* state_ = nullptr;  // owned by the physics world while the joint is in it
};

}  // namespace ash
