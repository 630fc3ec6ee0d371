// Obstacle breaking: a zombie that keeps walking into a door or a piece of furniture without
// getting anywhere stops and hits it until it gives way, and a chasing or checking zombie that
// meets a locked door attacks the lock at once.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/DoorScript.h"
#include "game/world/FurnitureScript.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

using ash::Vector3;
using State = ZombieScript::State;

// Height of the probe rays above the floor, metres: below table tops, above the door sill.
constexpr float kProbeHeight = 0.3f;
// Radius around the zombie in which doors and furniture are looked at, metres.
constexpr float kProbeRadius = 1.5f;
// Obstacle steps in front of the same obstacle without progress before the hitting starts.
constexpr int kStuckSteps = 5;
// Metres the zombie must get from its remembered spot to count as making progress.
constexpr float kProgress = 0.25f;
// A locked door is attacked at once from closer than this, metres (to the door's position).
constexpr float kLockReach = 1.1f;
// The hitting stops when the zombie is farther than this from the obstacle, metres...
constexpr float kHitReach = 1.7f;
// ...or when the obstacle has been shoved more than this from where it stood, metres.
constexpr float kShoved = 0.18f;
// Seconds after a broken lock during which no other lock is attacked.
constexpr float kLockBreakPause = 5.0f;
// Push of a blow: a door leaf gets 3 m/s along the blow, furniture 12 / its mass (kg) m/s.
constexpr float kDoorPush = 3.0f;
constexpr float kFurniturePush = 12.0f;
// Metres ahead of the zombie it walks to after breaking through while checking a point.
constexpr float kWalkOn = 3.0f;

Vector3 Flat(const Vector3& p, float y) { return Vector3{p.x, y, p.z}; }

// The door or piece of furniture a probed collider stands for, or null for anything else.
// Colliders tagged "door" are parts of the leaf that carries the door's script.
ash::GameObject* ObstacleOf(ash::Collider* c) {
    ash::GameObject* g = c->gameObject();
    if (g->CompareTag("door")) {
        DoorScript* d = g->GetComponentInParent<DoorScript>();
        return d ? d->gameObject() : nullptr;
    }
    return g->GetComponent<FurnitureScript>() ? g : nullptr;
}

// Where a door leaf is to be hit: the middle of its colliders. The leaf object itself sits on
// its hinge, at the edge of the doorway, and a zombie facing that would swing at the wall.
Vector3 DoorMiddle(ash::GameObject* leaf) {
    bool any = false;
    Vector3 lo, hi;
    for (ash::Collider* c : leaf->GetComponentsInChildren<ash::Collider>()) {
        if (c->isTrigger()) continue;
        Vector3 a, b;
        c->GetWorldBounds(a, b);
        lo = any ? Vector3::Min(lo, a) : a;
        hi = any ? Vector3::Max(hi, b) : b;
        any = true;
    }
    return any ? (lo + hi) * 0.5f : leaf->transform()->position();
}

// Whether a hit animation is playing or fading in, so that its "animDone" event is still to come.
bool Swinging(ash::Animator* a) {
    if (!a || !a->enabled()) return false;
    for (const ash::AnimatorStateInfo& s : {a->GetCurrentAnimatorStateInfo(0), a->GetNextAnimatorStateInfo(0)})
        if (s.IsName("Attack A") || s.IsName("Attack B")) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The probe of the scan loop's obstacle step

void ZombieScript::CheckObstaclesFOV() {
    const Vector3 pos = transform()->position();
    const Vector3 p0 = Flat(pos, kProbeHeight);
    Vector3 origins[3] = {p0, p0, p0};
    int originCount = 1;
    for (const Obj& thigh : {leftThigh, rightThigh})
        if (ash::GameObject* t = thigh.Get()) origins[originCount++] = Flat(t->transform()->position(), kProbeHeight);
    const Vector3 fwd = transform()->forward();
    // The rays rise by 0.3 per metre ahead, so that a low sill or the floor's edge does not count.
    const Vector3 dir{fwd.x, 0.3f, fwd.z};

    probeCandidates_.clear();
    ash::Physics::OverlapSphereNonAlloc(p0, kProbeRadius, probeHits_, destroyableObstacleMask);
    for (ash::Collider* c : probeHits_) {
        ash::GameObject* obj = ObstacleOf(c);
        if (!obj) continue;
        bool known = false;
        for (const Obj& o : probeCandidates_) known = known || o.Get() == obj;
        if (known) continue;
        const float length = Vector3::Distance(p0, Flat(obj->transform()->position(), kProbeHeight));
        for (int i = 0; i < originCount; ++i) {
            if (ash::Physics::Raycast(origins[i], dir, length, destroyableObstacleMask)) {
                probeCandidates_.emplace_back(obj);
                break;
            }
        }
    }
    if (probeCandidates_.empty()) return;
    ash::GameObject* nearest = ZombieWorld::Get().ClosestObject(gameObject(), probeCandidates_);
    if (!nearest) return;

    // A locked door between a chasing or checking zombie and where it is going: attack the lock,
    // unless the chased human was seen in the latest sight scan or a lock was just broken.
    if (nearest->CompareTag("door") && (state == State::chase || state == State::checkPos) &&
        memoryOftargetToChase <= 3 && !justBrokeTheDoor) {
        DoorScript* door = nearest->GetComponent<DoorScript>();
        if (door && door->lockStrength > 0.0f &&
            Vector3::Distance(pos, Flat(nearest->transform()->position(), 0.0f)) < kLockReach) {
            obstacle = nearest;
            StartObstacleBreak();
            return;
        }
    }

    if (nearest == obstacle.Get()) {
        if (Vector3::Distance(pos, zombiePos) > kProgress) {
            obstacleTimer = 0;
            zombiePos = pos;
        }
        if (++obstacleTimer >= kStuckSteps) {
            obstacleTimer = 0;
            StartObstacleBreak();
        }
        if (obstacleTimer != 0) return;
    } else {
        obstacleTimer = 0;
    }
    obstacle = nearest;
    zombiePos = pos;
}

void ZombieScript::StartObstacleBreak() {
    ash::GameObject* target = obstacle.Get();
    if (!target) return;
    StopAgent(true);
    StopAllMovingAnims();
    obstaclePos = target->transform()->position();
    doorAim_ = target->CompareTag("door") ? DoorMiddle(target) : obstaclePos;
    ash::Animator* a = anim.Get();
    // A swing cut short (a knock-down mid-blow) never sent its "animDone"; without this the zombie
    // would wait for it forever.
    if (animHit != "animDone" && !Swinging(a)) animHit = "animDone";
    // The first swing plays at half speed until its hit restores the pace.
    if (a) a->speed = 0.5f;
    SetState(State::obstacleBreak, target->CompareTag("door") ? "hitting a door" : "hitting furniture");
}

void ZombieScript::AttackAnimationHit(const std::string& hand) {
    if (ash::Animator* a = anim.Get())
        if (a->speed < 1.0f) a->speed = 1.0f;
    animHit = hand;
}

// ---------------------------------------------------------------------------------------------
// The per-frame hitting

void ZombieScript::EndObstacleBreak() {
    StartCoroutine(PauseAfterObstacleBreak());
    EnterIdle("done with the obstacle");
}

void ZombieScript::UpdateObstacleBreak() {
    ash::GameObject* target = obstacle.Get();
    if (!target) return EndObstacleBreak();  // gone, perhaps broken by another zombie
    DoorScript* door = target->CompareTag("door") ? target->GetComponent<DoorScript>() : nullptr;
    const Vector3 at = target->transform()->position();
    if (door && door->lockStrength > 0.0f) RotateToDir(GetDirectionZeroY(doorAim_));

    if (animHit == "animDone") {
        if (Vector3::Distance(at, obstaclePos) > kShoved ||
            Vector3::Distance(transform()->position(), Flat(at, 0.0f)) > kHitReach)
            return EndObstacleBreak();
        animHit.clear();
        if (ash::Animator* a = anim.Get()) a->SetTrigger(ash::Random::Range(0, 2) == 0 ? "fight A" : "fight B");
        return;
    }
    if (animHit.empty()) return;  // a swing is on its way

    // A blow lands.
    animHit.clear();
    const float damage = attackStrength + ash::Random::Range(0.0f, attackStrength);
    const Vector3 push = GetDirectionZeroY(at);
    ash::Rigidbody* body = target->GetComponent<ash::Rigidbody>();
    ZombieWorld& world = ZombieWorld::Get();
    if (door && door->lockStrength > 0.0f) {
        door->lockStrength -= damage;
        if (door->lockStrength > 0.0f) return door->DoorHit();
        door->LockBreak();
        if (body) body->SetVelocity(push * kDoorPush);
        StartCoroutine(PauseAfterObstacleBreak());
        justBrokeTheDoor = true;
        StartCoroutine(PauseAfterDoorLockBreak());
        EnterIdle("broke the lock");
        return;
    }
    if (door) {
        door->doorStrength -= damage;
        if (door->doorStrength <= 0.0f) {
            world.DoorBreak(target);
            return EndObstacleBreak();
        }
        if (body) body->SetVelocity(push * kDoorPush);
        return door->DoorHit();
    }
    FurnitureScript* furniture = target->GetComponent<FurnitureScript>();
    if (!furniture) return EndObstacleBreak();
    if (furniture->furStrength <= 0.0f) return;  // already broken, waiting to be removed
    furniture->furStrength -= damage;
    if (body && body->mass() > 0.0f) body->SetVelocity(push * (kFurniturePush / body->mass()));
    if (furniture->furStrength > 0.0f) return furniture->FurnitureHit();
    world.FurnitureBreak(target);
    EndObstacleBreak();
}

// ---------------------------------------------------------------------------------------------
// After the hitting

ash::Routine ZombieScript::PauseAfterObstacleBreak() {
    obstacle = nullptr;
    co_await ash::WaitUntil{[this] { return animHit == "animDone"; }};
    if (knockdown || state != State::idle) co_return;
    if (isCheckPos) {
        // Walk on through the gap just made.
        lastKnownTargetPos = LastKnownTargetPosNavMesh(transform()->position() + transform()->forward() * kWalkOn);
        CheckPos();
    } else {
        PatrolOrProwl();
    }
}

ash::Routine ZombieScript::PauseAfterDoorLockBreak() {
    co_await ash::WaitForSeconds{kLockBreakPause};
    justBrokeTheDoor = false;
}

}  // namespace game
