/*
 * Drives a hinged door that people and zombies push, that may be locked, and that affects noise
 * and navigation. Collisions lead to GiveWay, which turns the leaf away from whoever leans on it.
 * A human's touch on a locked door also starts DoorOpenedRoutine, which frees the hinge limits,
 * follows the swing and shuts the door again. CheckRebakeRoutine runs alongside from Start and
 * asks for a navigation rebuild when the door passes the wide-open angle either way. These parts
 * share the joint, and doorTouched ties the collision handling to the opening routine.
 */
#include "game/world/DoorScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManagerScript.h"
#include "game/world/WorldHooks.h"

namespace game {

ASH_DEFINE_COMPONENT(DoorScript)

void DoorScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<DoorScript>(t)
        .Field("doorStrength", &DoorScript::doorStrength)
        .Field("lockStrength", &DoorScript::lockStrength);
}

void DoorScript::Awake() {
    if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
    joint = GetComponent<ash::HingeJoint>();
    // The volume is switched off between rebuilds, so look at disabled ones too.
    for (ash::Transform* t : transform()->children()) {
        // The first child that has a volume in its subtree wins; later children are not looked at.
        if (auto* v = t->gameObject()->GetComponentInChildren<ash::NavMeshModifierVolume>(true)) {
            NMVolume = v;
            break;
        }
    }
    realPos = transform()->position();
}

void DoorScript::Start() {
    // The lock holds the leaf shut until a human opens it, whatever limits the prefab swings by.
    if (lockStrength > 0.0f) SetLimits(0.0f, 0.0f);
    StartCoroutine(CheckRebakeRoutine());
}

// Keeps the swing speed of the last frame for OnCollisionEnter, since by the time a contact is
// reported the impact may already have changed the joint's own velocity.
void DoorScript::LateUpdate() {
    if (ash::HingeJoint* j = joint.Get()) velocity = j->velocity();
}

// Starts from the joint's present limits, so values other than the two angles, such as the
// bounciness, are kept.
void DoorScript::SetLimits(float min, float max) {
    ash::HingeJoint* j = joint.Get();
    if (!j) return;
    ash::JointLimits l = j->limits();
    l.min = min;
    l.max = max;
    j->SetLimits(l);
    j->SetUseLimits(true);
}

void DoorScript::OnCollisionEnter(const ash::Collision& collision) {
    ash::GameObject* other = collision.gameObject;
    if (!other) return;
    const bool human = other->CompareTag("human");
    // Remembers the last human or zombie to touch the door, so that a later bang against furniture
    // makes noise only if a human was the last.
    if (human || other->CompareTag("zombie")) whoTouched = other;
    if (!doorTouched && human && lockStrength > 0.0f) {
        // Must be set before the two calls below: the routine loops only while it is true, and
        // GiveWay moves a locked leaf for a human only once it is.
        doorTouched = true;
        StartCoroutine(DoorOpenedRoutine());
        GiveWay(collision);
        return;
    }
    GiveWay(collision);
    const float speed = std::fabs(velocity);
    if (other->CompareTag("furniture") && speed > kBangSpeed) {
        // Zero at kBangSpeed and 1 at kBangSpeed + kBangRange; a faster swing gives more than 1,
        // as nothing here caps it.
        const float loudness = (speed - kBangSpeed) / kBangRange;
        WorldHooks& hooks = WorldHooks::Get();
        hooks.RandomizeSfx(loudness, WorldHooks::Bank::Door, {5, 6});
        ash::GameObject* who = whoTouched.Get();
        if (who && who->CompareTag("human")) hooks.AddNoiseObjectToList(gameObject(), loudness);
    }
}

void DoorScript::OnCollisionStay(const ash::Collision& collision) { GiveWay(collision); }

// Works out which way and how fast the leaf must turn to clear the other body, then sets that
// motion directly instead of applying a force. It runs on entering and on staying in contact, so
// the leaf keeps yielding while someone walks into it.
void DoorScript::GiveWay(const ash::Collision& collision) {
    ash::GameObject* other = collision.gameObject;
    if (!other) return;
    const bool human = other->CompareTag("human");
    if (!human && !other->CompareTag("zombie")) return;
    // A lock holds the leaf against zombies; for a human it holds until the opening sequence runs.
    if (lockStrength > 0.0f && !(human && doorTouched)) return;
    ash::HingeJoint* j = joint.Get();
    ash::Rigidbody* leaf = GetComponent<ash::Rigidbody>();
    if (!j || !leaf || leaf->isKinematic()) return;
    ash::Vector3 axis = transform()->TransformDirection(j->axis());
    if (axis.sqrMagnitude() < 1e-8f) return;
    axis = axis.normalized();
    const ash::Vector3 hinge = transform()->TransformPoint(j->anchor());
    ash::Vector3 along = leaf->worldCenterOfMass() - hinge;
    // Removes the part along the axis, leaving the direction from the hinge across the leaf. A
    // centre of mass on the axis gives no such direction, hence the return below.
    along -= axis * ash::Vector3::Dot(along, axis);
    if (along.sqrMagnitude() < 1e-6f) return;
    along = along.normalized();
    // The leaf's face moves along `side` for a positive turn about the axis.
    const ash::Vector3 side = ash::Vector3::Cross(axis, along);
    ash::Vector3 toOther = other->transform()->position() - hinge;
    const float offset = ash::Vector3::Dot(toOther, side);
    // If he stands on the `side` half, offset is positive and the turn must be negative, carrying
    // the face away from him.
    const float away = offset > 0.0f ? -1.0f : 1.0f;  // sign of a turn that takes the face off him
    // Metres from the hinge at which he leans on the leaf; near the hinge a small turn clears him.
    const float reach = std::clamp(std::fabs(ash::Vector3::Dot(toOther, along)), 0.25f, 1.0f);
    float closing = 0.0f;  // m/s at which he walks into the leaf's face
    if (collision.rigidbody) closing = std::max(0.0f, ash::Vector3::Dot(collision.rigidbody->velocity(), side) * away);
    // Speed at a distance from the hinge is rate times distance, so walking in at 1.5 m/s with a
    // reach of 0.5 m needs 3 rad/s before the margin. The added kYieldRate still applies when he
    // is not closing in at all.
    const float wanted = closing / reach * kYieldMargin + kYieldRate;  // rad/s
    const float rate = ash::Vector3::Dot(leaf->angularVelocity(), axis) * away;
    // A leaf already turning away fast enough is left alone, so this never slows a door that was
    // flung open.
    if (rate >= wanted) return;
    const ash::Vector3 w = axis * (wanted * away);
    leaf->SetAngularVelocity(w);
    // The centre of mass has to circle the hinge at the matching speed; a spin alone would turn
    // the leaf about its own centre and work against the joint.
    leaf->SetVelocity(ash::Vector3::Cross(w, leaf->worldCenterOfMass() - hinge));
}

// Has two phases: waiting for the leaf to leave the shut range, then waiting for it to return. A
// door touched but not pushed past kShut stays in the first phase, free to swing both ways. Pushed
// to a positive angle, it is limited to 0 up to kSwing.
ash::Routine DoorScript::DoorOpenedRoutine() {
    SetLimits(-kSwing, kSwing);
    bool opened = false;
    while (doorTouched) {
        ash::HingeJoint* j = joint.Get();
        if (!j) co_return;
        const float angle = j->angle();
        if (!opened) {
            if (std::fabs(angle) > kShut) {
                opened = true;
                WorldHooks::Get().RandomizeSfx(0.4f, WorldHooks::Bank::Door, {0});
                WorldHooks::Get().AddNoiseObjectToList(gameObject(), 0.8f);
                // From now on the door swings only the way it was pushed.
                if (angle > 0.0f) SetLimits(0.0f, j->limits().max);
                else SetLimits(j->limits().min, 0.0f);
            }
        } else if (std::fabs(angle) < kShut) {
            WorldHooks::Get().RandomizeSfx(0.4f, WorldHooks::Bank::Door, {1});
            WorldHooks::Get().AddNoiseObjectToList(gameObject(), 1.0f);
            // Both limits at zero hold the leaf shut again, and clearing doorTouched ends the loop
            // and lets a human's next touch start a new opening.
            SetLimits(0.0f, 0.0f);
            doorTouched = false;
        }
        co_await ash::NextFrame{};
    }
}

void DoorScript::DoorHit() {
    WorldHooks& hooks = WorldHooks::Get();
    hooks.RandomizeSfx(1.0f, WorldHooks::Bank::Door, {2});
    hooks.DustPuff(transform()->position(), transform()->rotation(), 1.0f);
}

// Sound and dust come before the joint check, so they appear even for a door without a joint. The
// hinge is then opened to both sides, with full bounce at its limits, no spring pull and a little
// damping.
void DoorScript::LockBreak() {
    WorldHooks& hooks = WorldHooks::Get();
    hooks.RandomizeSfx(1.0f, WorldHooks::Bank::Door, {3});
    hooks.DustPuff(transform()->position(), transform()->rotation(), 1.0f);
    ash::HingeJoint* j = joint.Get();
    if (!j) return;
    ash::JointLimits l = j->limits();
    l.min = -kSwing;
    l.max = kSwing;
    l.bounciness = 1.0f;
    j->SetLimits(l);
    j->SetUseLimits(true);
    ash::JointSpring s = j->spring();
    s.spring = 0.0f;
    s.damper = 0.1f;
    j->SetSpring(s);
}

// Checks the angle about five times a second. doOnce remembers which side of kWideOpen was last
// handled, so a door that stays open asks for one rebuild, not one per check. Falling back below
// the angle asks for another, this time without switching the volume on.
ash::Routine DoorScript::CheckRebakeRoutine() {
    for (;;) {
        if (ash::HingeJoint* j = joint.Get()) {
            const float swing = std::fabs(j->angle());
            if (!doOnce && swing > kWideOpen) {
                doOnce = true;
                // A rebuild that starts now takes its sources at once, with the volume in them.
                ash::NavMeshModifierVolume* v = NMVolume.Get();
                if (v) v->SetEnabled(true);
                WorldHooks::Get().CheckRebake();
                if (v) v->SetEnabled(false);
            } else if (doOnce && swing < kWideOpen) {
                doOnce = false;
                WorldHooks::Get().CheckRebake();
            }
        }
        co_await ash::WaitForSeconds{0.2f};
    }
}

}  // namespace game
