#include "game/zombies/ZombieScript.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/core/NoisePropagation.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanScript.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieCollisionResolver.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

ASH_DEFINE_COMPONENT(ZombieScript)

void ZombieScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ZombieScript>(t)
        .Field("zombieName", &ZombieScript::zombieName)
        .Field("waypoints", &ZombieScript::waypoints)
        .Field("health", &ZombieScript::health)
        .Field("speed", &ZombieScript::speed)
        .Field("hunger", &ZombieScript::hunger)
        .Field("attackStrength", &ZombieScript::attackStrength)
        .Field("haveRightBoot", &ZombieScript::haveRightBoot)
        .Field("haveLeftBoot", &ZombieScript::haveLeftBoot)
        .Field("haveHelmet", &ZombieScript::haveHelmet)
        .Field("stayIdle", &ZombieScript::stayIdle)
        .Field("reanimated", &ZombieScript::reanimated)
        .Field("walkInDark", &ZombieScript::walkInDark)
        .Field("canSeeInDark", &ZombieScript::canSeeInDark)
        .Field("stayIdleWhenLightOn", &ZombieScript::stayIdleWhenLightOn)
        .Field("torso", &ZombieScript::torso)
        .Field("headObj", &ZombieScript::headObj)
        .Field("viewRadius", &ZombieScript::viewRadius)
        .Field("viewAngle", &ZombieScript::viewAngle)
        .Field("targetMask", &ZombieScript::targetMask)
        .Field("obstacleSoundMask", &ZombieScript::obstacleSoundMask)
        .Field("destroyableObstacleMask", &ZombieScript::destroyableObstacleMask)
        .Field("meshResolution", &ZombieScript::meshResolution)
        .Field("edgeResolveIterations", &ZombieScript::edgeResolveIterations)
        .Field("edgeDstThreshold", &ZombieScript::edgeDstThreshold)
        .Field("viewMeshFilter", &ZombieScript::viewMeshFilter)
        .Field("logStates", &ZombieScript::logStates)
        .Event("WalkSound", &ZombieScript::WalkSound)
        .Event("RunSound", &ZombieScript::RunSound)
        .Event("DeathAnimDone", &ZombieScript::DeathAnimDone)
        .Event("AttackAnimationHit", &ZombieScript::AttackAnimationHit);
}

const char* ToName(ZombieScript::State s) {
    switch (s) {
        case ZombieScript::State::idle: return "idle";
        case ZombieScript::State::walkingToEat: return "walkingToEat";
        case ZombieScript::State::patrol: return "patrol";
        case ZombieScript::State::rotate: return "rotate";
        case ZombieScript::State::chase: return "chase";
        case ZombieScript::State::checkPos: return "checkPos";
        case ZombieScript::State::prowl: return "prowl";
        case ZombieScript::State::attack: return "attack";
        case ZombieScript::State::eat: return "eat";
        case ZombieScript::State::obstacleBreak: return "obstacleBreak";
    }
    return "?";
}

namespace {

using ash::Vector3;
using State = ZombieScript::State;

// Navigation area mask of walkable floor.
constexpr int kWalkableArea = 1;

ZombieWorld& World() { return ZombieWorld::Get(); }

bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The living-human component of a collider's object or of the character it belongs to.
HumanScript* HumanOf(ash::GameObject* g) {
    if (!g) return nullptr;
    if (auto* h = g->GetComponent<HumanScript>()) return h;
    return g->GetComponentInParent<HumanScript>();
}

ash::GameObject* Ancestor(ash::GameObject* g, int levels) {
    ash::Transform* t = g ? g->transform() : nullptr;
    for (int i = 0; i < levels && t; ++i) t = t->parent();
    return t ? t->gameObject() : nullptr;
}

// Where a heard source is checked: a door's resting place (it may be swinging), else the source.
Vector3 NoiseGoal(ash::GameObject* source) {
    if (source->CompareTag("door"))
        if (auto* door = source->GetComponent<DoorScript>()) return door->realPos;
    return source->transform()->position();
}

// A knocked-down or dead zombie lies by its torso box, on the zombies' torso layer.
constexpr int kZombieTorsoLayer = 15;

// Yaw in degrees of a flat direction, as the view cone measures it.
float Yaw(const Vector3& dir) { return std::atan2(dir.x, dir.z) * ash::Mathf::Rad2Deg; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and first frame

void ZombieScript::Awake() {
    ash::GameObject* go = gameObject();
    anim = go->GetComponent<ash::Animator>();
    agent = go->GetComponent<ash::NavMeshAgent>();
    if (auto* a = agent.Get()) {
        // The zombie turns itself with RotateToDir, at a rate tied to its speed.
        a->updateRotation = false;
        defaultNMSpeed = a->speed;
    }
    eatAudioSource = go->GetComponent<ash::AudioSource>();
    if (health / 2 > 0) health += ash::Random::Range(0, health / 2);
    defaultViewRadius = viewRadius;
    if (ash::Transform* mc = transform()->Find("MainCollider")) mainCollider = mc->gameObject()->GetComponent<ash::CapsuleCollider>();
    if (ash::Transform* l = transform()->Find("Bip001/Bip001 Pelvis/Bip001 L Thigh")) leftThigh = l->gameObject();
    if (ash::Transform* r = transform()->Find("Bip001/Bip001 Pelvis/Bip001 R Thigh")) rightThigh = r->gameObject();
    if (!torso)
        if (ash::Transform* b = transform()->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Backpack_container"))
            torso = b->gameObject();
    // The head a head shot hides and the blood pool is spilt under; zombies dressed from the model
    // library carry it by this name.
    if (!headObj)
        if (ash::Transform* h = transform()->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head"))
            headObj = h->gameObject();
    GiveTorsoParts(torso.Get(), kZombieTorsoLayer, true);
    // A body rising gets its component before its fields: its eye is the head's cone holder.
    if (!viewMeshFilter)
        if (ash::Transform* eye = transform()->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/ViewVisualization"))
            viewMeshFilter = eye->gameObject();
    if (!viewMeshFilter) {
        ash::Debug::Log(go->name + ": no view mesh holder; the zombie sees and hears from its feet");
        viewMeshFilter = go;
    }
}

void ZombieScript::Start() {
    if (!stayIdle) {
        if (!waypoints.empty()) {
            if (ash::GameObject* wp = waypoints[0].Get()) {
                targetWP = wp->transform()->position();
                Vector3 look = targetWP;
                look.y = transform()->position().y;
                if (Vector3::Distance(look, transform()->position()) > 1e-4f) transform()->LookAt(look);
            }
            StartCoroutine(PatrolRoutine());
        } else if (!reanimated) {
            StartCoroutine(ProwlRoutine());
        }
    }
    viewMesh = std::make_shared<ash::Mesh>();
    viewMesh->name = "View Mesh";
    if (ash::GameObject* holder = viewMeshFilter.Get())
        if (auto* mr = holder->GetComponent<ash::MeshRenderer>()) mr->mesh = viewMesh;
    StartCoroutine(FindTargetsWithDelay());
}

// ---------------------------------------------------------------------------------------------
// State transitions

void ZombieScript::SetState(State next, const char* why) {
    if (logStates && next != state)
        ash::Debug::Log(gameObject()->name + ": " + ToName(state) + " -> " + ToName(next) + " (" + why + ")");
    // A zombie switches a few times a frame at most; many more means two rules keep undoing
    // each other, which is worth one line in the log.
    constexpr int kSwitchesBeforeWarning = 16;
    if (ash::Time::frameCount != switchFrame_) {
        switchFrame_ = ash::Time::frameCount;
        switchesThisFrame_ = 0;
    }
    if (++switchesThisFrame_ == kSwitchesBeforeWarning)
        ash::Debug::Log(gameObject()->name + ": " + std::to_string(kSwitchesBeforeWarning) +
                        " state switches in one frame, the last to " + ToName(next) + " (" + why + ")");
    state = next;
}

void ZombieScript::EnterIdle(const char* why) { SetState(State::idle, why); }
void ZombieScript::EnterRotate(const char* why) { SetState(State::rotate, why); }
void ZombieScript::EnterPatrol() { SetState(State::patrol, "turned to the next waypoint"); }
void ZombieScript::EnterProwl() { SetState(State::prowl, "turned to the prowl point"); }
void ZombieScript::EnterCheckPos() { SetState(State::checkPos, "turned to the point to check"); }
void ZombieScript::EnterChase(const char* why) { SetState(State::chase, why); }
void ZombieScript::EnterAttack() { SetState(State::attack, "grabbed a human"); }
void ZombieScript::EnterWalkingToEat() { SetState(State::walkingToEat, "saw a body"); }
void ZombieScript::EnterEat() { SetState(State::eat, "reached the body"); }

void ZombieScript::SetAnim(const char* flag, bool on) {
    if (auto* a = anim.Get()) a->SetBool(flag, on);
}

// ---------------------------------------------------------------------------------------------
// Operations other components call

void ZombieScript::StopAgent(bool isStopped) {
    agentIsStopped = isStopped;
    if (auto* a = agent.Get()) a->isStopped = isStopped;
}

void ZombieScript::PatrolOrProwl() {
    if (stayIdle) return;
    if (!waypoints.empty())
        StartCoroutine(PatrolRoutine());
    else
        StartCoroutine(ProwlRoutine());
}

void ZombieScript::StopAllMovingAnims() {
    SetAnim("isDumbWalking", false);
    SetAnim("isWalking", false);
    SetAnim("isRunning", false);
}

void ZombieScript::ChaseRunTo(const Vector3& pos) {
    isPause = true;
    isCheckPos = true;
    EnterChase("sent to run to a point");
    lastKnownTargetPos = LastKnownTargetPosNavMesh(pos);
    StartCoroutine(ChaseRoutine());
}

void ZombieScript::CheckPosWalkTo(const Vector3& pos) {
    lastKnownTargetPos = LastKnownTargetPosNavMesh(pos);
    isCheckPos = true;
    CheckPos();
}

void ZombieScript::StopCheckPosZombieOnTheWay(ash::GameObject* zombie) {
    if (logStates && zombie) ash::Debug::Log(gameObject()->name + ": check abandoned, " + zombie->name + " in the way");
    StopAgent(true);
    SetAnim("isWalking", false);
    lastKnownTargetPos = Vector3::zero();
    isCheckPos = false;
    EnterIdle("gave up the check");
    PatrolOrProwl();
}

float ZombieScript::HungerMultiplier() const { return ash::Mathf::Lerp(0.7f, 1.0f, ash::Mathf::Clamp01(hunger)); }

float ZombieScript::SetNMSpeed(float multiplier) const { return defaultNMSpeed * multiplier * HungerMultiplier(); }

// ---------------------------------------------------------------------------------------------
// Movement helpers

Vector3 ZombieScript::GetDirectionZeroY(const Vector3& target) const {
    Vector3 d = (target - transform()->position()).normalized();
    d.y = 0.0f;
    return d;
}

Vector3 ZombieScript::LastKnownTargetPosNavMesh(const Vector3& pos) const {
    ash::NavMeshHit hit;
    // With no mesh within 5 m there is nothing to walk to: the zero vector makes the check give up.
    if (!ash::NavMesh::SamplePosition(pos, hit, 5.0f, kWalkableArea)) return Vector3::zero();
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
    float maxRadians = 2.0f * (a ? a->speed : 0.0f) * ash::Time::deltaTime;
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

void ZombieScript::GrabHuman(ash::GameObject* human) {
    HumanScript* h = HumanOf(human);
    if (!h) return;
    attackTarget = h->gameObject();
    // A held human stops its walk or run on the spot.
    if (ash::Animator* ha = h->anim.Get()) {
        ha->SetBool("isWalking", false);
        ha->SetBool("isRunning", false);
    }
    h->attacked = true;
    h->attacker = gameObject();
    targetToChase = nullptr;
    isCheckPos = false;
    isPause = false;
    StopAgent(true);
    StopAllMovingAnims();
    if (auto* a = anim.Get()) a->SetTrigger("hold");
    EnterAttack();
    // The fight runs under the human, so it ends when either side goes away.
    h->StartCoroutine(h->FightingRoutine());
}

// ---------------------------------------------------------------------------------------------
// Per-frame update

void ZombieScript::TurnAlongPath() {
    if (AngleToTarget() > 1.0f) RotateToDir(pathDirection);
}

void ZombieScript::Update() {
    if (knockdown) return;
    switch (state) {
        case State::idle: break;
        case State::walkingToEat: UpdateWalkingToEat(); break;
        case State::patrol: UpdatePatrol(); break;
        case State::rotate: UpdateRotate(); break;
        case State::chase: UpdateChase(); break;
        case State::checkPos: UpdateCheckPos(); break;
        case State::prowl: UpdateProwl(); break;
        case State::attack: UpdateAttack(); break;
        case State::eat: UpdateEat(); break;
        case State::obstacleBreak: UpdateObstacleBreak(); break;
    }
}

void ZombieScript::UpdateWalkingToEat() {
    if (isPause) return;
    TurnAlongPath();
    ash::GameObject* body = bodyToEat.Get();
    if (!body || body->CompareTag("zombie")) {
        bodyToEat = nullptr;
        EnterIdle("the body rose or went");
        SetAnim("isWalking", false);
        PatrolOrProwl();
        return;
    }
    HumanScript* h = HumanOf(body);
    ash::GameObject* t = h && h->torso ? h->torso.Get() : body;
    if (Vector3::Distance(transform()->position(), t->transform()->position()) < 0.95f) {
        StopAgent(true);
        SetAnim("isWalking", false);
        ash::GameObject* head = h ? h->headObj.Get() : nullptr;
        const bool aboutToRise = h && (!h->headObj || (head && head->activeSelf())) && h->reanimationTimer > 0.8f;
        if (h && h->readyToEat && !h->isEaten && !aboutToRise) {
            SetAnim("isEating", true);
            h->isEaten = true;
            isEatPause = true;
            EnterEat();
            StartCoroutine(PauseBeforeEating());
        } else {
            bodyToEat = nullptr;
            EnterIdle("the body is no longer edible");
            PatrolOrProwl();
        }
    }
}

void ZombieScript::UpdatePatrol() {
    TurnAlongPath();
    if (Vector3::Distance(transform()->position(), targetWP) < 0.2f) {
        StopAgent(true);
        SetAnim("isDumbWalking", false);
        waypointNum = waypoints.empty() ? 0 : (waypointNum + 1) % static_cast<int>(waypoints.size());
        if (!waypoints.empty())
            if (ash::GameObject* wp = waypoints[static_cast<size_t>(waypointNum)].Get()) targetWP = wp->transform()->position();
        EnterIdle("targetWP reached");
        StartCoroutine(PatrolRoutine());
    }
}

void ZombieScript::UpdateRotate() {
    float angle = IsZero(rotateDirection)
                      ? 0.0f
                      : ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(rotateDirection));
    if (angle >= 1.0f) {
        RotateToDir(rotateDirection);
        return;
    }
    // A zombie that never wanders has no route to resume: it turned to what touched it and stays.
    if (!isCheckPos && stayIdle) {
        StopAgent(true);
        StopAllMovingAnims();
        EnterIdle("turned, stays where it stands");
        return;
    }
    State next;
    Vector3 goal;
    if (isCheckPos) {
        next = State::checkPos;
        goal = lastKnownTargetPos;
    } else if (!waypoints.empty()) {
        next = State::patrol;
        goal = targetWP;
    } else {
        next = State::prowl;
        goal = prowlPos;
    }
    StopAgent(false);
    if (auto* a = agent.Get()) a->SetDestination(goal);
    if (next == State::checkPos) EnterCheckPos();
    else if (next == State::patrol) EnterPatrol();
    else EnterProwl();
}

void ZombieScript::UpdateChase() {
    if (isPause) return;
    ash::GameObject* target = targetToChase.Get();
    HumanScript* th = HumanOf(target);
    if (th && (th->attacked || th->isDead)) {
        StopAgent(true);
        SetAnim("isRunning", false);
        lastKnownTargetPos = Vector3::zero();
        isPause = false;
        isCheckPos = false;
        targetToChase = nullptr;
        EnterIdle("the target was taken by another zombie");
        PatrolOrProwl();
        return;
    }
    TurnAlongPath();
    const Vector3 pos = transform()->position();
    if (th && memoryOftargetToChase == 4 && Vector3::Distance(pos, target->transform()->position()) < 1.1f &&
        !th->escaped) {
        GrabHuman(target);
        return;
    }
    if (Vector3::Distance(pos, lastKnownTargetPos) < 0.4f) {
        SetAnim("isRunning", false);
        targetToChase = nullptr;
        StopAgent(true);
        StartCoroutine(LookAroundRoutine());
        World().PlayOn(eatAudioSource.Get(), "disappointmentSounds", -1, 1.0f);
        EnterIdle("lost the target");
    }
}

void ZombieScript::UpdateCheckPos() {
    TurnAlongPath();
    if (IsZero(lastKnownTargetPos)) {
        StopCheckPosZombieOnTheWay(nullptr);
        return;
    }
    float d = Vector3::Distance(transform()->position(), lastKnownTargetPos);
    if (d < 1.0f && !checkPosBreaker) {
        checkPosBreaker = true;
        StartCoroutine(CheckPosBreakerRoutine());
        if (state != State::checkPos) return;
    }
    if (d < 0.2f) {
        StopAgent(true);
        SetAnim("isWalking", false);
        lastKnownTargetPos = Vector3::zero();
        StartCoroutine(LookAroundRoutine());
        EnterIdle("reached the point to check");
    }
}

void ZombieScript::UpdateProwl() {
    TurnAlongPath();
    if (Vector3::Distance(transform()->position(), prowlPos) < 0.2f) {
        StopAgent(true);
        SetAnim("isDumbWalking", false);
        StartCoroutine(ProwlRoutine());
        EnterIdle("prowl point reached");
    }
}

void ZombieScript::UpdateAttack() {
    ash::GameObject* t = attackTarget.Get();
    if (!t) return;
    Vector3 dir = GetDirectionZeroY(t->transform()->position());
    if (IsZero(dir)) return;
    if (ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(dir)) > 1.0f) RotateToDir(dir);
}

// ---------------------------------------------------------------------------------------------
// Timed routines

ash::Routine ZombieScript::PatrolRoutine() {
    co_await ash::WaitForSeconds{ash::Random::Range(2.0f, 3.5f)};
    if (knockdown || state != State::idle || stayIdle) co_return;
    if (auto* a = agent.Get()) a->CalculatePath(targetWP, path);
    co_await ash::NextFrame{};
    rotateDirection = path.corners.size() >= 2 ? GetDirectionZeroY(path.corners[1]) : GetDirectionZeroY(targetWP);
    if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed / 2.5f);
    SetAnim("isDumbWalking", true);
    EnterRotate("patrol: turning to the waypoint");
}

ash::Routine ZombieScript::ProwlRoutine() {
    co_await ash::WaitUntil{[] { return World().NavMeshReady(); }};
    prowlPos = World().RandomNavSphere(transform()->position(), 5.0f, kWalkableArea);
    prowlPos.y = 0.0f;
    if (IsZero(prowlPos)) {
        co_await ash::WaitForSeconds{ash::Random::Range(1.0f, 2.0f)};
        PatrolOrProwl();
        co_return;
    }
    co_await ash::WaitForSeconds{ash::Random::Range(2.0f, 4.0f)};
    if (knockdown || state != State::idle || stayIdle) co_return;
    if (auto* a = agent.Get()) a->CalculatePath(prowlPos, path);
    co_await ash::NextFrame{};
    if (path.corners.size() >= 2) {
        rotateDirection = GetDirectionZeroY(path.corners[1]);
        if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed / 2.5f);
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
    if (prowlTimer > 3) {
        prowlTimer = 0;
        if (Vector3::Distance(transform()->position(), prowlCheckPos_) < 0.2f) StopProwl();
    }
}

ash::Routine ZombieScript::LookAroundRoutine() {
    EnterIdle("looking around");
    SetAnim("isLookAround", true);
    co_await ash::WaitForSeconds{4.7f};
    SetAnim("isLookAround", false);
    if (!knockdown && state == State::idle) {
        isCheckPos = false;
        PatrolOrProwl();
    }
}

ash::Routine ZombieScript::ChaseRoutine() {
    co_await ash::WaitForSeconds{0.2f};
    if (auto* a = agent.Get()) a->CalculatePath(lastKnownTargetPos, path);
    co_await ash::NextFrame{};
    if (auto* a = agent.Get()) a->speed = SetNMSpeed(speed * 2.0f);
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
        if (timer >= 1.0f) {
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
    co_await ash::WaitForSeconds{0.2f};
    doCollisionOnce = false;
}

ash::Routine ZombieScript::CheckIfEatRoutine() {
    // Callers start this before they switch an interrupted zombie to its new state, so a state
    // still `eat` 1.7 s later means the zombie was sated, and only then it burps.
    if (state != State::eat || !bodyToEat) co_return;
    if (HumanScript* h = HumanOf(bodyToEat.Get())) h->isEaten = false;
    bodyToEat = nullptr;
    SetAnim("isEating", false);
    if (auto* s = eatAudioSource.Get()) s->Stop();
    for (float t = 0.0f; t < 0.5f;) {
        t += ash::Time::deltaTime;
        defaultViewRadius = 2.5f + (5.0f - 2.5f) * std::min(1.0f, t * 2.0f);
        viewRadius = defaultViewRadius * HungerMultiplier();
        co_await ash::WaitForEndOfFrame{};
    }
    co_await ash::WaitForSeconds{1.2f};
    if (state != State::eat) co_return;
    const bool big = zombieName.find("Fat") != std::string::npos || zombieName.find("Big") != std::string::npos;
    World().PlayOn(eatAudioSource.Get(), "zombieBurpSounds", big ? 3 : ash::Random::Range(0, 3), 0.7f);
    isEatPause = false;
    EnterIdle("ate its fill");
    PatrolOrProwl();
}

ash::Routine ZombieScript::PauseBeforeEating() {
    ash::Vector3 dir;
    if (HumanScript* h = HumanOf(bodyToEat.Get())) {
        ash::GameObject* t = h->torso ? h->torso.Get() : h->gameObject();
        dir = t->transform()->position() - transform()->position();
        dir.y = 0.0f;
    }
    for (float t = 0.0f; t < 0.8f;) {
        if (dir.magnitude() > 1e-4f && Vector3::Angle(transform()->forward(), dir) > 1.0f) RotateToDir(dir);
        t += ash::Time::deltaTime;
        defaultViewRadius = 5.0f + (2.5f - 5.0f) * std::min(1.0f, t / 0.8f);
        viewRadius = defaultViewRadius * HungerMultiplier();
        co_await ash::WaitForEndOfFrame{};
    }
    if (state == State::eat) isEatPause = false;
}

void ZombieScript::UpdateEat() {
    if (isEatPause) return;
    if (ash::AudioSource* s = eatAudioSource.Get(); s && !s->isPlaying())
        World().PlayOn(s, "zombieEatingSounds", -1, 0.2f);
    // A full stomach takes 15 s from hunger 1.
    hunger -= ash::Time::deltaTime / 15.0f;
    if (hunger < 0.0f) {
        hunger = 0.0f;
        isEatPause = true;
        StartCoroutine(CheckIfEatRoutine());
    }
}

ash::Routine ZombieScript::WalkingToEatRoutine() {
    ash::GameObject* body = bodyToEat.Get();
    HumanScript* h = HumanOf(body);
    ash::GameObject* t = h && h->torso ? h->torso.Get() : body;
    if (!t) {
        isPause = false;
        co_return;
    }
    if (auto* a = agent.Get()) a->CalculatePath(t->transform()->position(), path);
    co_await ash::NextFrame{};
    if (auto* a = agent.Get()) {
        a->speed = SetNMSpeed(speed);
        StopAgent(false);
        if (!a->SetPath(path) && bodyToEat) a->SetDestination(bodyToEat->transform()->position());
    }
    SetAnim("isDumbWalking", false);
    SetAnim("isWalking", true);
    isPause = false;
}

// ---------------------------------------------------------------------------------------------
// Scan loop, sight and hearing

ash::Routine ZombieScript::FindTargetsWithDelay() {
    co_await ash::WaitForSeconds{ash::Random::Range(0.0f, 1.0f)};
    co_await ash::WaitForSeconds{0.1f};
    for (;;) {
        if ((state == State::walkingToEat || state == State::patrol || state == State::chase ||
             state == State::checkPos) &&
            !knockdown && AngleToTarget() < 3.0f)
            CheckObstaclesFOV();
        co_await ash::WaitForSeconds{0.1f};
        if (!knockdown && state != State::attack) {
            CheckFOV();
            if (state != State::attack && memoryOftargetToChase <= 4) CheckHearSounds();
        }
        viewRadius = defaultViewRadius * HungerMultiplier();
        listOfHearedObjects.clear();
        if (memoryOftargetToChase == 0) targetToChase = nullptr;
        --memoryOftargetToChase;
        if (state != State::eat) hunger = std::min(1.0f, hunger + 0.0006666f);
        ProwlProgressCheck();
        co_await ash::WaitForSeconds{0.1f};
    }
}

void ZombieScript::CheckFOV() {
    visibleTargets.clear();
    std::vector<Obj> bodies;
    ash::GameObject* eyeObj = viewMeshFilter.Get();
    if (!eyeObj) return;
    const Vector3 eye = eyeObj->transform()->position();
    const Vector3 fwd = eyeObj->transform()->forward();
    ZombieWorld& world = World();
    const int visualMask = world.ObstacleVisualMask();
    const bool dark = world.LightMode() == 1;
    ash::Physics::OverlapSphereNonAlloc(eye, viewRadius, overlap_, targetMask);
    for (ash::Collider* c : overlap_) {
        ash::GameObject* cg = c->gameObject();
        const bool living = cg->CompareTag("human");
        ash::GameObject* owner = living ? Ancestor(cg, 1) : Ancestor(cg, 4);
        HumanScript* h = owner ? owner->GetComponent<HumanScript>() : nullptr;
        if (!h) continue;
        Vector3 sightPoint;
        if (owner->CompareTag("human")) {
            // Held by another zombie, or bitten and falling: not a target any more.
            if (h->attacked || h->isDead) continue;
            if (dark && !h->isLightSourceOn && !canSeeInDark) continue;
            Vector3 p = owner->transform()->position();
            sightPoint = Vector3{p.x, 1.0f, p.z};
        } else {
            if (owner == bodyToEat.Get() || !h->readyToEat) continue;
            if (state == State::walkingToEat || state == State::chase || state == State::eat ||
                state == State::obstacleBreak || isCheckPos || hunger < 0.5f || h->isEaten)
                continue;
            ash::GameObject* head = h->headObj.Get();
            ash::Image* bar = h->lifeFillImage.Get();
            if (head && head->activeSelf() && bar && bar->fillAmount > 0.7f) continue;
            if (Vector3::Distance(owner->transform()->position(), transform()->position()) < 1.1f) continue;
            sightPoint = owner->transform()->position();
        }
        Vector3 to = sightPoint - eye;
        float dist = to.magnitude();
        if (dist <= 0.0f) continue;
        Vector3 dir = to / dist;
        float flat = std::fabs(ash::Mathf::DeltaAngle(Yaw(fwd), Yaw(dir)));
        if (!(flat < viewAngle / 2.0f)) continue;
        if (ash::Physics::Raycast(eye, dir, dist, visualMask)) continue;
        if (owner->CompareTag("human"))
            visibleTargets.emplace_back(owner);
        else if (h->torso)
            bodies.push_back(h->torso);
        else
            bodies.emplace_back(owner);
    }

    if (!visibleTargets.empty()) {
        ash::GameObject* before = targetToChase.Get();
        ash::GameObject* nearest = noise::ClosestObject(gameObject(), visibleTargets);
        targetToChase = nearest;
        lastKnownTargetPos = LastKnownTargetPosNavMesh(nearest->transform()->position());
        memoryOftargetToChase = 5;
        if (state == State::chase || nearest == before) {
            if (auto* a = agent.Get()) a->SetDestination(lastKnownTargetPos);
            return;
        }
        isPause = true;
        StopAgent(true);
        if (auto* s = eatAudioSource.Get()) s->Stop();
        if (!HearSignShowing()) world.RandomizeSfx(0.5f, "zombieChaseSounds");
        StartCoroutine(CheckIfEatRoutine());
        SetAnim("isLookAround", false);
        StopAllMovingAnims();
        justBrokeTheDoor = false;
        isCheckPos = true;
        EnterChase("saw a human");
        StartCoroutine(ChaseRoutine());
    } else if (!bodies.empty()) {
        ash::GameObject* torsoSeen = noise::ClosestObject(gameObject(), bodies);
        ash::GameObject* owner = Ancestor(torsoSeen, 4);
        HumanScript* h = HumanOf(torsoSeen);
        bodyToEat = owner && owner->GetComponent<HumanScript>() ? owner : (h ? h->gameObject() : torsoSeen);
        SetAnim("isLookAround", false);
        isPause = true;
        StopAgent(true);
        EnterWalkingToEat();
        StartCoroutine(WalkingToEatRoutine());
    }
}

void ZombieScript::CheckHearSounds() {
    if (listOfHearedObjects.empty()) return;
    ash::GameObject* source = noise::ClosestObject(gameObject(), listOfHearedObjects);
    if (!source) return;
    if (isCheckPos && HearSignShowing()) return;
    if (state != State::chase || !targetToChase) {
        isCheckPos = true;
        StopAgent(true);
        StartCoroutine(HearSomethingSign());
        lastKnownTargetPos = LastKnownTargetPosNavMesh(NoiseGoal(source));
        StartCoroutine(CheckIfEatRoutine());
        justBrokeTheDoor = false;
        CheckPos();
    } else if (source == targetToChase.Get()) {
        if (!HearSignShowing()) StartCoroutine(HearSomethingSign());
        if (auto* a = agent.Get()) a->SetDestination(source->transform()->position());
    }
}

ash::Routine ZombieScript::HearSomethingSign() {
    if (HearSignShowing()) co_return;
    ZombieWorld& world = World();
    world.RandomizeSfx(0.2f, "zombieHearSounds");
    const Vector3 at = transform()->position() + Vector3{0.0f, 2.2f, 0.4f};
    ash::GameObject* sign = nullptr;
    if (ash::GameObject* tpl = world.HearSignTemplate())
        sign = ash::Instantiate(*tpl, at, ash::Quaternion::identity());
    else
        // Without the asset the sign is an empty object: the timing that gates hearing still holds.
        sign = ash::GameObject::Create("HearSign"), sign->transform()->SetPosition(at);
    hearSign = sign;
    if (ash::Camera* cam = ash::Camera::main()) {
        sign->transform()->LookAt(cam->transform()->position());
        Vector3 e = sign->transform()->eulerAngles();
        sign->transform()->SetEulerAngles(Vector3{e.x, -182.0f, 0.0f});
    }
    ash::Ref<ash::GameObject> signRef = sign;
    co_await ash::WaitForSeconds{0.5f};
    ash::SpriteRenderer* sr = signRef ? signRef->GetComponentInChildren<ash::SpriteRenderer>() : nullptr;
    ash::Ref<ash::SpriteRenderer> srRef = sr;
    const ash::Color from = sr ? sr->color : ash::Color{};
    float t = 0.01f;
    while (t < 0.8f && signRef) {
        if (auto* s = srRef.Get()) s->color = ash::Color::Lerp(from, ash::Color{0, 0, 0, 0}, std::min(1.0f, t / 0.8f));
        co_await ash::NextFrame{};
        t += ash::Time::deltaTime;
    }
    if (signRef) ash::Destroy(signRef.Get());
    hearSign = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Contacts

void ZombieScript::OnCollisionEnter(const ash::Collision& collision) {
    ash::GameObject* other = collision.gameObject;
    if (!other) return;
    ZombieWorld& world = World();
    // 1. In the dark, a free human who bumps into the zombie is grabbed at once.
    if (world.LightMode() == 1 && other->CompareTag("human") && state != State::attack && !knockdown) {
        HumanScript* h = HumanOf(other);
        if (h && !h->attacked && !h->escaped) {
            StopAllMovingAnims();
            StartCoroutine(CheckIfEatRoutine());
            GrabHuman(h->gameObject());
            return;
        }
    }
    // 2. Touched by a human or a can: turn toward it.
    if ((other->CompareTag("human") || other->CompareTag("cola")) && state != State::chase &&
        state != State::attack && !knockdown && !doCollisionOnce) {
        doCollisionOnce = true;
        StartCoroutine(ReleaseDoCollisionOnce());
        StopAgent(true);
        StartCoroutine(CheckIfEatRoutine());
        const Vector3 p = other->transform()->position();
        lastKnownTargetPos = LastKnownTargetPosNavMesh(p);
        SetAnim("isDumbWalking", false);
        SetAnim("isWalking", true);
        rotateDirection = GetDirectionZeroY(p);
        EnterRotate("touched");
        return;
    }
    // 3. Another zombie in the way of a position check.
    if (other->CompareTag("zombie") && state == State::checkPos) {
        if (doCollisionOnce) return;
        doCollisionOnce = true;
        StartCoroutine(ReleaseDoCollisionOnce());
        const Vector3 pos = transform()->position();
        const Vector3 start{pos.x, 1.0f, pos.z};
        const Vector3 to = lastKnownTargetPos - start;
        const float len = to.magnitude();
        ash::RaycastHit hit;
        bool zombieThere = len > 0.0f && ash::Physics::Raycast(start, (lastKnownTargetPos - pos).normalized(), hit, len,
                                                               world.ZombieMask());
        if (zombieThere || Vector3::Distance(pos, lastKnownTargetPos) < 0.7f) {
            StopCheckPosZombieOnTheWay(other);
            return;
        }
        auto* resolver = gameObject()->AddComponent<ZombieCollisionResolver>();
        resolver->col = collision.collider;
        return;
    }
    // 4. Any bump while prowling picks a new point.
    if (state == State::prowl) StopProwl();
}

// ---------------------------------------------------------------------------------------------
// View cone

Vector3 ZombieScript::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += transform()->eulerAngles().y;
    float a = angleInDegrees * 0.017453292f;
    return Vector3{std::sin(a), 0.0f, std::cos(a)};
}

ZombieScript::ViewCastInfo ZombieScript::ViewCast(float globalAngle) {
    Vector3 dir = DirFromAngle(globalAngle, true);
    ash::GameObject* eyeObj = viewMeshFilter.Get();
    Vector3 eye = eyeObj ? eyeObj->transform()->position() : transform()->position();
    Vector3 point;
    float dst = 0.0f;
    bool hit;
    if (drawing_) {
        ++viewRays_;
        hit = cone_.Cast(dir, viewRadius, point, dst);
    } else {
        ++viewRays_;
        ash::RaycastHit h;
        hit = ash::Physics::Raycast(eye, dir, h, viewRadius, World().ObstacleVisualMask());
        point = h.point;
        dst = h.distance;
    }
    if (hit) return ViewCastInfo(true, point, dst, globalAngle);
    return ViewCastInfo(false, eye + dir * viewRadius, viewRadius, globalAngle);
}

ZombieScript::EdgeInfo ZombieScript::FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) {
    float minAngle = minViewCast.angle, maxAngle = maxViewCast.angle;
    Vector3 minPoint = Vector3::zero(), maxPoint = Vector3::zero();
    for (int i = 0; i < edgeResolveIterations; ++i) {
        float angle = (minAngle + maxAngle) / 2.0f;
        ViewCastInfo cast = ViewCast(angle);
        bool thresholdExceeded = std::fabs(minViewCast.dst - cast.dst) > edgeDstThreshold;
        if (cast.hit == minViewCast.hit && !thresholdExceeded) {
            minAngle = angle;
            minPoint = cast.point;
        } else {
            maxAngle = angle;
            maxPoint = cast.point;
        }
    }
    return EdgeInfo(minPoint, maxPoint);
}

bool ZombieScript::ConeUnchanged(const Vector3& eye, float yaw) {
    // The obstacles a cone ray can meet all touch the sphere of viewRadius around the eye; the cone
    // only changes when the eye, its settings or one of those obstacles changed.
    const int mask = World().ObstacleVisualMask();
    cone_.Gather(eye, viewRadius, mask, coneSignature_);
    // A standing body settles on the floor by fractions of a micrometre every step; the cone of
    // an eye that moved less than 0.1 mm or turned less than 0.01° looks the same.
    constexpr float kEyeStill = 1e-4f, kYawStill = 0.01f;
    bool same = coneKey_.valid && Vector3::Distance(coneKey_.eye, eye) < kEyeStill &&
                std::fabs(ash::Mathf::DeltaAngle(coneKey_.yaw, yaw)) < kYawStill && coneKey_.radius == viewRadius &&
                coneKey_.angle == viewAngle && coneKey_.resolution == meshResolution &&
                coneKey_.threshold == edgeDstThreshold && coneKey_.iterations == edgeResolveIterations &&
                coneKey_.mask == mask && coneKey_.obstacles == coneSignature_;
    coneKey_.eye = eye;
    coneKey_.yaw = yaw;
    coneKey_.radius = viewRadius;
    coneKey_.angle = viewAngle;
    coneKey_.resolution = meshResolution;
    coneKey_.threshold = edgeDstThreshold;
    coneKey_.iterations = edgeResolveIterations;
    coneKey_.mask = mask;
    coneKey_.obstacles.swap(coneSignature_);
    coneKey_.valid = true;
    return same;
}

void ZombieScript::LateUpdate() {
    if (!knockdown) DrawFieldOfView();
}

void ZombieScript::DrawFieldOfView() {
    ash::GameObject* holder = viewMeshFilter.Get();
    if (!holder) return;
    ash::Transform* ht = holder->transform();
    const Vector3 eye = ht->position();
    const float yaw = ht->eulerAngles().y;
    viewRebuilt_ = false;
    if (ConeUnchanged(eye, yaw) && viewMesh && !viewMesh->vertices().empty()) return;
    viewRebuilt_ = true;

    const int stepCount = std::max(1, static_cast<int>(std::lround(viewAngle * meshResolution)));
    const float stepAngle = viewAngle / static_cast<float>(stepCount);
    conePoints_.clear();
    // Cone rays meet only the obstacles gathered above; rays outside a drawing ask the physics world.
    cone_.Prepare(eye);
    drawing_ = true;
    ViewCastInfo oldCast;
    for (int i = 0; i <= stepCount; ++i) {
        float angle = yaw - viewAngle / 2.0f + stepAngle * static_cast<float>(i);
        ViewCastInfo cast = ViewCast(angle);
        if (i > 0) {
            bool exceeded = std::fabs(oldCast.dst - cast.dst) > edgeDstThreshold;
            if (oldCast.hit != cast.hit || (oldCast.hit && cast.hit && exceeded)) {
                EdgeInfo edge = FindEdge(oldCast, cast);
                if (!IsZero(edge.pointA)) conePoints_.push_back(edge.pointA);
                if (!IsZero(edge.pointB)) conePoints_.push_back(edge.pointB);
            }
        }
        conePoints_.push_back(cast.point);
        oldCast = cast;
    }
    drawing_ = false;

    std::vector<Vector3> vertices(conePoints_.size() + 1);
    std::vector<int> triangles(conePoints_.size() > 0 ? 3 * (conePoints_.size() - 1) : 0);
    vertices[0] = Vector3::zero();
    for (size_t k = 0; k < conePoints_.size(); ++k) {
        vertices[k + 1] = ht->InverseTransformPoint(conePoints_[k]);
        if (k + 1 < conePoints_.size()) {
            triangles[k * 3] = 0;
            triangles[k * 3 + 1] = static_cast<int>(k) + 1;
            triangles[k * 3 + 2] = static_cast<int>(k) + 2;
        }
    }
    if (!viewMesh) {
        viewMesh = std::make_shared<ash::Mesh>();
        viewMesh->name = "View Mesh";
    }
    viewMesh->Clear();
    viewMesh->SetVertices(std::move(vertices));
    viewMesh->SetTriangles(std::move(triangles));
    viewMesh->RecalculateNormals();
}

// ---------------------------------------------------------------------------------------------
// Footsteps

void ZombieScript::WalkSound(const std::string& foot) { PlayFootstep(foot, false); }

void ZombieScript::RunSound(const std::string& foot) { PlayFootstep(foot, true); }

void InstallZombies() {
    ash::TypeOf<ZombieScript>();
    ash::TypeOf<ZombieCollisionResolver>();
}

}  // namespace game
