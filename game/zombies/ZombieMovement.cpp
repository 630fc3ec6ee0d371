// How a zombie gets about: turning along its path, the patrol between waypoints, the prowl to
// random points nearby, looking around, the start of a chase and the give-ups of a position check.
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/zombies/ZombieParts.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

using namespace zombie;

// A point to walk to is taken to the navigation mesh within this many metres, or given up.
constexpr float kGoalOnMeshReach = 5.0f;
// Turning rate: this many radians a second per metre a second of agent speed.
constexpr float kTurnPerSpeed = 2.0f;
// Seconds a patrolling zombie stands at a waypoint before it turns to the next.
constexpr float kPatrolWaitMin = 2.0f;
constexpr float kPatrolWaitMax = 3.5f;
// A prowl point lies within this many metres; the zombie stands this long (s) before it goes,
// and tries again after the retry wait (s) when no point was found.
constexpr float kProwlRadius = 5.0f;
constexpr float kProwlWaitMin = 2.0f;
constexpr float kProwlWaitMax = 4.0f;
constexpr float kProwlRetryMin = 1.0f;
constexpr float kProwlRetryMax = 2.0f;
// A prowling zombie is stuck when it got less than this far (m) over this many scans (0.2 s each).
constexpr int kProwlCheckScans = 3;
constexpr float kProwlStuckDistance = 0.2f;
// Patrolling and prowling walk at the authored speed / this; a chase runs at twice the speed.
constexpr float kWanderSlowdown = 2.5f;
constexpr float kChaseSpeedup = 2.0f;
// Seconds of the look-around animation after a lost target or a checked point.
constexpr float kLookAroundSeconds = 4.7f;
// Seconds between seeing a target and running (the chase sound and the turn come first).
constexpr float kChaseStartDelay = 0.2f;
// A position check within 1 m of its point gives up after this many seconds without getting there.
constexpr float kCheckPosNearSeconds = 1.0f;
// Seconds after a bump during which the zombie reacts to no further bump.
constexpr float kBumpCooldown = 0.2f;

}  // namespace

Vector3 ZombieScript::GetDirectionZeroY(const Vector3& target) const {
    Vector3 d = (target - transform()->position()).normalized();
    d.y = 0.0f;
    return d;
}

Vector3 ZombieScript::LastKnownTargetPosNavMesh(const Vector3& pos) const {
    ash::NavMeshHit hit;
    // With no mesh within reach there is nothing to walk to: the zero vector makes the check give up.
    if (!ash::NavMesh::SamplePosition(pos, hit, kGoalOnMeshReach, kWalkableArea)) return Vector3::zero();
    Vector3 p = hit.position;
    p.y = 0.0f;
    return p;
}

float ZombieScript::AngleToTarget() {
    ash::NavMeshAgent* a = agent.Get();
    pathDirection = a ? GetDirectionZeroY(a->steeringTarget()) : Vector3::zero();
    if (IsZero(pathDirection) && path.corners.size() >= 2) pathDirection = GetDirectionZeroY(path.corners[1]);
    if (IsZero(pathDirection)) return 0.0f;
    return ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(pathDirection));
}

void ZombieScript::RotateToDir(const Vector3& dirTo) {
    if (IsZero(dirTo)) return;
    ash::NavMeshAgent* a = agent.Get();
    float maxRadians = kTurnPerSpeed * (a ? a->speed : 0.0f) * ash::Time::deltaTime;
    ash::Quaternion to = ash::Quaternion::LookRotation(dirTo);
    transform()->SetRotation(ash::Quaternion::RotateTowards(transform()->rotation(), to, maxRadians * ash::Mathf::Rad2Deg));
}

void ZombieScript::CheckPos() {
    targetToChase = nullptr;
    rotateDirection = GetDirectionZeroY(lastKnownTargetPos);
    if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed);
    SetAnim("isLookAround", false);
    SetAnim("isDumbWalking", false);
    SetAnim("isRunning", false);
    SetAnim("isWalking", true);
    EnterRotate("going to check a point");
}

void ZombieScript::StopProwl() {
    StopAgent(true);
    SetAnim("isDumbWalking", false);
    StartCoroutine(ProwlRoutine());
    EnterIdle("stop prowl");
}

ash::Routine ZombieScript::PatrolRoutine() {
    co_await ash::WaitForSeconds{ash::Random::Range(kPatrolWaitMin, kPatrolWaitMax)};
    if (knockdown || state != State::idle || stayIdle) co_return;
    if (auto* a = agent.Get()) a->CalculatePath(targetWP, path);
    co_await ash::NextFrame{};
    rotateDirection = path.corners.size() >= 2 ? GetDirectionZeroY(path.corners[1]) : GetDirectionZeroY(targetWP);
    if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed / kWanderSlowdown);
    SetAnim("isDumbWalking", true);
    EnterRotate("patrol: turning to the waypoint");
}

ash::Routine ZombieScript::ProwlRoutine() {
    co_await ash::WaitUntil{[] { return World().NavMeshReady(); }};
    prowlPos = World().RandomNavSphere(transform()->position(), kProwlRadius, kWalkableArea);
    prowlPos.y = 0.0f;
    if (IsZero(prowlPos)) {
        co_await ash::WaitForSeconds{ash::Random::Range(kProwlRetryMin, kProwlRetryMax)};
        PatrolOrProwl();
        co_return;
    }
    co_await ash::WaitForSeconds{ash::Random::Range(kProwlWaitMin, kProwlWaitMax)};
    if (knockdown || state != State::idle || stayIdle) co_return;
    if (auto* a = agent.Get()) a->CalculatePath(prowlPos, path);
    co_await ash::NextFrame{};
    if (path.corners.size() >= 2) {
        rotateDirection = GetDirectionZeroY(path.corners[1]);
        if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed / kWanderSlowdown);
        SetAnim("isDumbWalking", true);
        prowlTimer = 0;
        EnterRotate("prowl: turning to the point");
    } else {
        PatrolOrProwl();
    }
}

void ZombieScript::ProwlProgressCheck() {
    if (state != State::prowl || knockdown) return;
    if (prowlTimer == 0) prowlCheckPos_ = transform()->position();
    ++prowlTimer;
    if (prowlTimer > kProwlCheckScans) {
        prowlTimer = 0;
        if (Vector3::Distance(transform()->position(), prowlCheckPos_) < kProwlStuckDistance) StopProwl();
    }
}

ash::Routine ZombieScript::LookAroundRoutine() {
    EnterIdle("looking around");
    SetAnim("isLookAround", true);
    co_await ash::WaitForSeconds{kLookAroundSeconds};
    SetAnim("isLookAround", false);
    if (!knockdown && state == State::idle) {
        isCheckPos = false;
        PatrolOrProwl();
    }
}

ash::Routine ZombieScript::ChaseRoutine() {
    co_await ash::WaitForSeconds{kChaseStartDelay};
    if (auto* a = agent.Get()) a->CalculatePath(lastKnownTargetPos, path);
    co_await ash::NextFrame{};
    if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed * kChaseSpeedup);
    SetAnim("isRunning", true);
    StopAgent(false);
    if (auto* a = agent.Get()) {
        if (!a->SetPath(path)) a->SetDestination(lastKnownTargetPos);
    }
    isPause = false;
}

ash::Routine ZombieScript::CheckPosBreakerRoutine() {
    float timer = 0.0f;
    while (state == State::checkPos) {
        if (timer >= kCheckPosNearSeconds) {
            checkPosBreaker = false;
            StopCheckPosZombieOnTheWay(nullptr);
            co_return;
        }
        co_await ash::NextFrame{};
        timer += ash::Time::deltaTime;
    }
    checkPosBreaker = false;
}

ash::Routine ZombieScript::ReleaseDoCollisionOnce() {
    co_await ash::WaitForSeconds{kBumpCooldown};
    doCollisionOnce = false;
}


}  // namespace game
