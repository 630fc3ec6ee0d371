/*
 * Keeps a hinge's settings and passes them to the physics world, which owns the running joint.
 * Enabling the component adds it to the current world and disabling removes it. Each setter stores
 * its value first and then acts on a joint that is in the world: limit and spring changes are
 * announced to it in place, while a new partner, anchor or axis takes the joint out and adds it
 * again. The field traits turn the limit and spring structs into JSON and back.
 */
#include "engine/physics/HingeJoint.h"
#include "engine/core/JsonLib.h"

#include "engine/core/JsonNumber.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace ash {

ASH_DEFINE_COMPONENT(HingeJoint)

namespace {

// A missing key counts as success and leaves v as it was, so {"max": 45} changes the maximum and
// keeps the other values. A key that is present but not a number, null included, fails with the
// key's name in the message.
bool ReadFloatKey(const nlohmann::json& j, const char* key, float& v, std::string& err) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) return (err = std::string(key) + ": expected a number", false);
    if (!JsonToFloat(*it, v)) return (err = std::string(key) + ": the number is out of range", false);
    return true;
}

}  // namespace

bool FieldTraits<JointLimits>::Read(JsonView jv, JointLimits& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (!j.is_object()) return (err = "expected {min, max, bounciness}", false);
    // The keys are read into a copy, so a failure at a later key leaves the caller's limits
    // untouched.
    JointLimits out = v;
    if (!ReadFloatKey(j, "min", out.min, err) || !ReadFloatKey(j, "max", out.max, err) ||
        !ReadFloatKey(j, "bounciness", out.bounciness, err) ||
        !ReadFloatKey(j, "bounceMinVelocity", out.bounceMinVelocity, err) ||
        !ReadFloatKey(j, "contactDistance", out.contactDistance, err))
        return false;
    v = out;
    return true;
}

Json FieldTraits<JointLimits>::Write(const JointLimits& v) {
    return ToJson(nlohmann::json{{"min", v.min}, {"max", v.max}, {"bounciness", v.bounciness}, {"bounceMinVelocity", v.bounceMinVelocity},
            {"contactDistance", v.contactDistance}});
}

bool FieldTraits<JointSpring>::Read(JsonView jv, JointSpring& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (!j.is_object()) return (err = "expected {spring, damper, targetPosition}", false);
    JointSpring out = v;
    if (!ReadFloatKey(j, "spring", out.spring, err) || !ReadFloatKey(j, "damper", out.damper, err) ||
        !ReadFloatKey(j, "targetPosition", out.targetPosition, err))
        return false;
    v = out;
    return true;
}

Json FieldTraits<JointSpring>::Write(const JointSpring& v) {
    return ToJson(nlohmann::json{{"spring", v.spring}, {"damper", v.damper}, {"targetPosition", v.targetPosition}});
}

void HingeJoint::Reflect(TypeInfo& t) {
    TypeBuilder<HingeJoint>(t)
        .Field("connectedBody", &HingeJoint::connectedBody_)
        .Field("anchor", &HingeJoint::anchor_)
        .Field("axis", &HingeJoint::axis_)
        .Field("useLimits", &HingeJoint::useLimits_)
        .Field("limits", &HingeJoint::limits_)
        .Field("useSpring", &HingeJoint::useSpring_)
        .Field("spring", &HingeJoint::spring_);
}

// state_ is not copied and stays null: the running joint belongs to the source, and the copy joins
// the world when it is enabled.
HingeJoint::HingeJoint(const HingeJoint& o)
    : Component(o),
      connectedBody_(o.connectedBody_),
      anchor_(o.anchor_),
      axis_(o.axis_),
      useLimits_(o.useLimits_),
      limits_(o.limits_),
      useSpring_(o.useSpring_),
      spring_(o.spring_) {}

HingeJoint::~HingeJoint() = default;

void HingeJoint::OnEnable() {
    if (auto* w = PhysicsWorld::Current()) w->AddHinge(*this);
}

void HingeJoint::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveHinge(*this);
}

float HingeJoint::angle() const {
    auto* w = PhysicsWorld::Current();
    // Zero also stands for a joint that is not in the world, so it does not prove that the hinge
    // is at its starting pose.
    return w && state_ ? w->HingeAngle(*this) : 0.0f;
}

float HingeJoint::velocity() const {
    auto* w = PhysicsWorld::Current();
    return w && state_ ? w->HingeVelocity(*this) : 0.0f;
}

namespace {
void Settings(HingeJoint& h, HingeState* s) {
    // A null state means the joint is not in the world; storing the value was then enough.
    if (s)
        if (auto* w = PhysicsWorld::Current()) w->HingeChanged(h);
}
// Anchor, axis or partner changes make a new joint from the present pose.
void Reform(HingeJoint& h, HingeState* s) {
    if (!s) return;
    if (auto* w = PhysicsWorld::Current()) {
        // Angles count from the pose at creation, so a hinge that had turned 30 degrees reads 0
        // again in that same pose.
        w->RemoveHinge(h);
        w->AddHinge(h);
    }
}
}  // namespace

void HingeJoint::SetUseLimits(bool on) {
    useLimits_ = on;
    Settings(*this, state_);
}

void HingeJoint::SetLimits(const JointLimits& l) {
    limits_ = l;
    Settings(*this, state_);
}

void HingeJoint::SetUseSpring(bool on) {
    useSpring_ = on;
    Settings(*this, state_);
}

void HingeJoint::SetSpring(const JointSpring& s) {
    spring_ = s;
    Settings(*this, state_);
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Reform(*this, state_);
}

void HingeJoint::SetAnchor(const Vector3& a) {
    anchor_ = a;
    Reform(*this, state_);
}

void HingeJoint::SetAxis(const Vector3& a) {
    axis_ = a;
    Reform(*this, state_);
}

}  // namespace ash
