// The zombie's senses: the scan loop that probes for obstacles, looks and listens every 0.2 s,
// the sight test over the view cone's opening, hearing the nearest noise, and the hearing sign.
// What is seen or heard switches the state machine through its Enter operations.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieParts.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

using namespace zombie;

// The scan loop: an obstacle step, then a sight-and-hearing step, each this many seconds apart;
// zombies start it at random within the spread (s) so their scans do not all fall on one frame.
constexpr float kScanStep = 0.1f;
constexpr float kScanSpread = 1.0f;
// The obstacle probe runs only while the zombie faces its path to within this many degrees.
constexpr float kProbeFacing = 3.0f;
// Hunger gained each scan off a body (0.2 s): from sated to starving in about 5 minutes.
constexpr float kHungerPerScan = 0.0006666f;
// A living human's collider hangs right under its character; a body's torso box four levels down.
constexpr int kLivingColliderDepth = 1;
constexpr int kTorsoDepth = 4;
// A living human is looked at this high above the floor, metres.
constexpr float kSightHeight = 1.0f;
// A body is worth walking to from this hunger on, and not while its life bar shows more than this
// (a head still on and a bar this full: it has only just fallen).
constexpr float kHungryEnough = 0.5f;
constexpr float kStillStrong = 0.7f;
// Volume factors of the call when a target is seen and when something is heard.
constexpr float kChaseCallVolume = 0.5f;
constexpr float kHearCallVolume = 0.2f;
// The hearing sign: where it shows over the zombie (m), its yaw facing the fixed camera (degrees),
// the seconds it holds and the seconds of its fade (which starts a hundredth in).
const Vector3 kHearSignOffset{0.0f, 2.2f, 0.4f};
constexpr float kHearSignYaw = -182.0f;
constexpr float kHearSignHold = 0.5f;
constexpr float kHearSignFadeStart = 0.01f;
constexpr float kHearSignFade = 0.8f;

// Where a heard source is checked: a door's resting place (it may be swinging), else the source.
Vector3 NoiseGoal(ash::GameObject* source) {
    if (source->CompareTag("door"))
        if (auto* door = source->GetComponent<DoorScript>()) return door->realPos;
    return source->transform()->position();
}

// Yaw in degrees of a flat direction, as the view cone measures it.
float Yaw(const Vector3& dir) { return std::atan2(dir.x, dir.z) * ash::Mathf::Rad2Deg; }

}  // namespace

ash::Routine ZombieScript::FindTargetsWithDelay() {
    co_await ash::WaitForSeconds{ash::Random::Range(0.0f, kScanSpread)};
    co_await ash::WaitForSeconds{kScanStep};
    for (;;) {
        if ((state == State::walkingToEat || state == State::patrol || state == State::chase ||
             state == State::checkPos) &&
            !knockdown && AngleToTarget() < kProbeFacing)
            CheckObstaclesFOV();
        co_await ash::WaitForSeconds{kScanStep};
        if (!knockdown && state != State::attack) {
            CheckFOV();
            if (state != State::attack && memoryOftargetToChase < kMemoryScans) CheckHearSounds();
        }
        viewRadius = defaultViewRadius * HungerMultiplier();
        listOfHearedObjects.clear();
        if (memoryOftargetToChase == 0) targetToChase = nullptr;
        --memoryOftargetToChase;
        if (state != State::eat) hunger = std::min(1.0f, hunger + kHungerPerScan);
        ProwlProgressCheck();
        co_await ash::WaitForSeconds{kScanStep};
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
        ash::GameObject* owner = living ? Ancestor(cg, kLivingColliderDepth) : Ancestor(cg, kTorsoDepth);
        HumanScript* h = owner ? owner->GetComponent<HumanScript>() : nullptr;
        if (!h) continue;
        Vector3 sightPoint;
        if (owner->CompareTag("human")) {
            // Held by another zombie, or bitten and falling: not a target any more.
            if (h->attacked || h->isDead) continue;
            if (dark && !h->isLightSourceOn && !canSeeInDark) continue;
            Vector3 p = owner->transform()->position();
            sightPoint = Vector3{p.x, kSightHeight, p.z};
        } else {
            if (owner == bodyToEat.Get() || !h->readyToEat) continue;
            if (state == State::walkingToEat || state == State::chase || state == State::eat ||
                state == State::obstacleBreak || isCheckPos || hunger < kHungryEnough || h->isEaten)
                continue;
            ash::GameObject* head = h->headObj.Get();
            ash::Image* bar = h->lifeFillImage.Get();
            if (head && head->activeSelf() && bar && bar->fillAmount > kStillStrong) continue;
            if (Vector3::Distance(owner->transform()->position(), transform()->position()) < kGrabReach) continue;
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
        ash::GameObject* nearest = World().ClosestObject(gameObject(), visibleTargets);
        targetToChase = nearest;
        lastKnownTargetPos = LastKnownTargetPosNavMesh(nearest->transform()->position());
        memoryOftargetToChase = kMemoryScans;
        if (state == State::chase || nearest == before) {
            if (auto* a = agent.Get()) a->SetDestination(lastKnownTargetPos);
            return;
        }
        isPause = true;
        StopAgent(true);
        if (auto* s = eatAudioSource.Get()) s->Stop();
        if (!HearSignShowing()) world.RandomizeSfx(kChaseCallVolume, "zombieChaseSounds");
        StartCoroutine(CheckIfEatRoutine());
        SetAnim("isLookAround", false);
        StopAllMovingAnims();
        justBrokeTheDoor = false;
        isCheckPos = true;
        EnterChase("saw a human");
        StartCoroutine(ChaseRoutine());
    } else if (!bodies.empty()) {
        ash::GameObject* torsoSeen = World().ClosestObject(gameObject(), bodies);
        ash::GameObject* owner = Ancestor(torsoSeen, kTorsoDepth);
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
    ash::GameObject* source = World().ClosestObject(gameObject(), listOfHearedObjects);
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
    world.RandomizeSfx(kHearCallVolume, "zombieHearSounds");
    const Vector3 at = transform()->position() + kHearSignOffset;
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
        sign->transform()->SetEulerAngles(Vector3{e.x, kHearSignYaw, 0.0f});
    }
    ash::Ref<ash::GameObject> signRef = sign;
    co_await ash::WaitForSeconds{kHearSignHold};
    ash::SpriteRenderer* sr = signRef ? signRef->GetComponentInChildren<ash::SpriteRenderer>() : nullptr;
    ash::Ref<ash::SpriteRenderer> srRef = sr;
    const ash::Color from = sr ? sr->color : ash::Color{};
    float t = kHearSignFadeStart;
    while (t < kHearSignFade && signRef) {
        if (auto* s = srRef.Get()) s->color = ash::Color::Lerp(from, ash::Color{0, 0, 0, 0}, std::min(1.0f, t / kHearSignFade));
        co_await ash::NextFrame{};
        t += ash::Time::deltaTime;
    }
    if (signRef) ash::Destroy(signRef.Get());
    hearSign = nullptr;
}


void ZombieScript::LateUpdate() {
    if (!knockdown) DrawFieldOfView();
}

ZombieViewCone::Settings ZombieScript::ConeSettings() const {
    ZombieViewCone::Settings c;
    c.radius = viewRadius;
    c.angle = viewAngle;
    c.resolution = meshResolution;
    c.edgeIterations = edgeResolveIterations;
    c.edgeThreshold = edgeDstThreshold;
    c.obstacleMask = World().ObstacleVisualMask();
    return c;
}

void ZombieScript::DrawFieldOfView() {
    ash::GameObject* holder = viewMeshFilter.Get();
    if (!holder) return;
    if (!viewMesh) {
        viewMesh = std::make_shared<ash::Mesh>();
        viewMesh->name = "View Mesh";
    }
    viewCone_.Draw(*holder->transform(), ConeSettings(), *viewMesh);
}

ZombieScript::ViewCastInfo ZombieScript::ViewCast(float globalAngle) {
    ash::GameObject* eyeObj = viewMeshFilter.Get();
    const Vector3 eye = eyeObj ? eyeObj->transform()->position() : transform()->position();
    return viewCone_.ViewCast(eye, globalAngle, ConeSettings());
}

}  // namespace game
