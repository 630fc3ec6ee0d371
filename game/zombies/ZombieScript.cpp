/*
 * Drives one zombie as a state machine: each frame Update runs the step of the current state, and
 * that step either turns and moves the zombie or ends the state. The nav agent does the walking
 * while this code does the turning, since the agent's own rotation is switched off. Steps that
 * finish drop to idle and start a coroutine that chooses what comes next, so idle means waiting
 * for a routine or an order. Collisions and calls from other components also switch states. They
 * share targetWP, prowlPos, lastKnownTargetPos and isCheckPos, which must be set before the turn
 * that reads them ends; a zero lastKnownTargetPos means there is no point to go to.
 */
#include "game/zombies/ZombieScript.h"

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
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieCollisionResolver.h"
#include "game/zombies/ZombieParts.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

ASH_DEFINE_COMPONENT(ZombieScript)

void ZombieScript::Reflect(ash::TypeInfo& t) {
    // The strings are the names that content uses, so renaming one breaks the data that refers to
    // it, even if the C++ member keeps its name. Run-time members such as state, agent and
    // targetToChase are left out. The four events are callable by name in the same way.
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
    // There is no default case, so a compiler that checks enum switches can point out a state
    // added without a name.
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
    // Reached only when the value matches none of the enumerators, for example after a cast from a
    // bad integer.
    return "?";
}

namespace {

using namespace zombie;

// A knocked-down or dead zombie lies by its torso box, on the zombies' torso layer.
constexpr int kZombieTorsoLayer = 15;

// A zombie turns while it faces its way off by more than this many degrees.
constexpr float kFacing = 1.0f;
// Arrival distances, metres: at a waypoint, a prowl point or a checked point, and at the spot a
// chased target was last seen.
constexpr float kArrived = 0.2f;
// Wider than kArrived: a running zombie ends its chase 0.4 m from the spot, where a walking one
// goes on to 0.2 m.
constexpr float kLostTrail = 0.4f;
// Within this many metres of its point a position check starts its give-up clock.
constexpr float kCheckPosNear = 1.0f;
// Volume factor of the disappointed groan when a chased target is lost.
constexpr float kDisappointedVolume = 1.0f;
// A zombie checking a point gives up when another zombie stands in the way (a ray at this height,
// metres) or when it is this close to the point (metres).
constexpr float kBlockRayHeight = 1.0f;
constexpr float kBlockedNear = 0.7f;
// A zombie facing its first waypoint closer than this (metres) keeps its authored heading.
constexpr float kNoDirection = 1e-4f;

}  // namespace

// Collects the components and body parts the other methods rely on. Parts are found by exact child
// path, so renaming a bone in the model leaves that reference empty. References already authored
// for the torso, head and eye are kept, and the path lookup only fills the gaps.
void ZombieScript::Awake() {
    ash::GameObject* go = gameObject();
    anim = go->GetComponent<ash::Animator>();
    agent = go->GetComponent<ash::NavMeshAgent>();
    if (auto* a = agent.Get()) {
        // The zombie turns itself with RotateToDir, at a rate tied to its speed.
        a->updateRotation = false;
        // Kept as the base for SetNMSpeed. Scaling the agent's current speed instead would
        // compound the multipliers with every change of pace.
        defaultNMSpeed = a->speed;
    }
    eatAudioSource = go->GetComponent<ash::AudioSource>();
    // Varies toughness between zombies with the same authored health. With health 10 the bonus is
    // drawn from Range(0, 5); with health 1 the integer half is 0, so the draw is skipped and
    // health stays 1.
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
    // Comes after the torso lookup so that a torso found by its path is handled like an authored
    // one.
    GiveTorsoParts(torso.Get(), kZombieTorsoLayer, true);
    // A body rising gets its component before its fields: its eye is the head's cone holder.
    if (!viewMeshFilter)
        if (ash::Transform* eye = transform()->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/ViewVisualization"))
            viewMeshFilter = eye->gameObject();
    // Last resort, which guarantees that viewMeshFilter refers to an object once Awake is over.
    if (!viewMeshFilter) {
        ash::Debug::Log(go->name + ": no view mesh holder; the zombie sees and hears from its feet");
        viewMeshFilter = go;
    }
}

void ZombieScript::Start() {
    // Three cases start no wandering here: a zombie told to stay idle, with or without a route,
    // and a reanimated one without waypoints. The scan loop at the end of Start runs for them too,
    // so they still notice things.
    if (!stayIdle) {
        if (!waypoints.empty()) {
            if (ash::GameObject* wp = waypoints[0].Get()) {
                targetWP = wp->transform()->position();
                Vector3 look = targetWP;
                // Levelling the point with the zombie makes LookAt a pure turn about the vertical;
                // a waypoint on higher or lower ground would otherwise tilt the body. It also
                // makes the distance test below a horizontal one.
                look.y = transform()->position().y;
                if (Vector3::Distance(look, transform()->position()) > kNoDirection) transform()->LookAt(look);
            }
            StartCoroutine(PatrolRoutine());
        } else if (!reanimated) {
            StartCoroutine(ProwlRoutine());
        }
    }
    // Each zombie owns a separate mesh. The renderer gets the same shared pointer, so a cone
    // written into viewMesh shows without assigning it again.
    viewMesh = std::make_shared<ash::Mesh>();
    viewMesh->name = "View Mesh";
    if (ash::GameObject* holder = viewMeshFilter.Get())
        if (auto* mr = holder->GetComponent<ash::MeshRenderer>()) mr->mesh = viewMesh;
    StartCoroutine(FindTargetsWithDelay());
}

// Records the switch and nothing more: animation flags, the agent and the coroutines are the
// caller's job. The log line has to come before the assignment, while state still holds the old
// value.
void ZombieScript::SetState(State next, const char* why) {
    if (logStates && next != state)
        ash::Debug::Log(gameObject()->name + ": " + ToName(state) + " -> " + ToName(next) + " (" + why + ")");
    // A zombie switches a few times a frame at most; many more means two rules keep undoing
    // each other, which is worth one line in the log.
    constexpr int kSwitchesBeforeWarning = 16;
    // The first switch in a new frame restarts the count, so switches spread over many frames
    // never add up to a warning.
    if (ash::Time::frameCount != switchFrame_) {
        switchFrame_ = ash::Time::frameCount;
        switchesThisFrame_ = 0;
    }
    // Testing for equality gives one line per frame: the 16th switch logs, the 17th and later ones
    // stay silent. Entering the state the zombie is already in counts as well.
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

// The flag is recorded even when there is no agent, so agentIsStopped tells what was last asked
// for, not what an agent is doing.
void ZombieScript::StopAgent(bool isStopped) {
    agentIsStopped = isStopped;
    if (auto* a = agent.Get()) a->isStopped = isStopped;
}

// Starts a routine but leaves the state alone, so the callers that end a chase or a check enter
// idle first. With stayIdle set it does nothing, and the zombie remains in whatever state the
// caller left it.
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

// isPause is set before the state changes because UpdateChase returns at once while it is on. The
// chase step therefore cannot judge arrival or look for a grab until the pause is lifted.
void ZombieScript::ChaseRunTo(const Vector3& pos) {
    isPause = true;
    isCheckPos = true;
    EnterChase("sent to run to a point");
    lastKnownTargetPos = LastKnownTargetPosNavMesh(pos);
    StartCoroutine(ChaseRoutine());
}

// The point and the flag are set before CheckPos runs. UpdateRotate later reads both: isCheckPos
// makes it choose the check over the route, and lastKnownTargetPos is the goal it hands to the
// agent.
void ZombieScript::CheckPosWalkTo(const Vector3& pos) {
    lastKnownTargetPos = LastKnownTargetPosNavMesh(pos);
    isCheckPos = true;
    CheckPos();
}

// The zombie argument serves only the log and may be null, as when UpdateCheckPos finds no point
// left. isCheckPos must be cleared before wandering resumes, or the next finished turn would start
// another check instead of the route.
void ZombieScript::StopCheckPosZombieOnTheWay(ash::GameObject* zombie) {
    if (logStates && zombie) ash::Debug::Log(gameObject()->name + ": check abandoned, " + zombie->name + " in the way");
    StopAgent(true);
    SetAnim("isWalking", false);
    lastKnownTargetPos = Vector3::zero();
    isCheckPos = false;
    EnterIdle("gave up the check");
    PatrolOrProwl();
}

// Clears the data only. A caller that leaves the state at checkPos will see the next
// UpdateCheckPos find the zero position and give the check up by itself.
void ZombieScript::ForgetTarget() {
    isCheckPos = false;
    targetToChase = nullptr;
    lastKnownTargetPos = Vector3::zero();
}

// stayIdle has to be cleared first, because PatrolOrProwl returns at once while it is set.
void ZombieScript::ResumeRoute() {
    stayIdle = false;
    if (!waypoints.empty() && waypoints.front()) targetWP = waypoints.front()->transform()->position();
    PatrolOrProwl();
}

// Hunger outside 0 to 1 is clamped, so the result stays between 0.7 and 1. Hunger 0.5 gives 0.7 +
// 0.3 * 0.5 = 0.85.
float ZombieScript::HungerMultiplier() const { return ash::Mathf::Lerp(kSatedShare, 1.0f, ash::Mathf::Clamp01(hunger)); }

// Only computes a speed; the caller has to hand it to the agent. With an agent authored at 2,
// multiplier 1.5 and hunger 0.5 the result is 2 * 1.5 * 0.85 = 2.55.
float ZombieScript::SetNMSpeed(float multiplier) const { return defaultNMSpeed * multiplier * HungerMultiplier(); }

// Accepts any object of a human, such as a child that carries a collider, and keeps the object
// that holds the HumanScript as attackTarget. Anything without one is ignored and leaves the
// zombie unchanged.
void ZombieScript::GrabHuman(ash::GameObject* human) {
    HumanScript* h = HumanOf(human);
    if (!h) return;
    attackTarget = h->gameObject();
    // A held human stops its walk or run on the spot.
    if (ash::Animator* ha = h->anim.Get()) {
        ha->SetBool("isWalking", false);
        ha->SetBool("isRunning", false);
    }
    // Marks the human as taken: another zombie chasing the same one drops it in its next
    // UpdateChase, and a dark bump no longer grabs it. Both fields are set before the fight
    // routine starts, so it finds its attacker in place.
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

// Needed by every state that walks, because the agent moves the zombie without turning it.
// Deviations within one degree are left alone, which avoids endless tiny corrections.
void ZombieScript::TurnAlongPath() {
    if (AngleToTarget() > kFacing) RotateToDir(pathDirection);
}

void ZombieScript::Update() {
    // A knocked-down zombie keeps its state but none of the steps run, so it neither turns nor
    // reacts to arriving until the flag is cleared.
    if (knockdown) return;
    // One step runs per frame. If it switches the state, the new state's own step first runs on a
    // later Update.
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

void ZombieScript::UpdatePatrol() {
    TurnAlongPath();
    if (Vector3::Distance(transform()->position(), targetWP) < kArrived) {
        StopAgent(true);
        SetAnim("isDumbWalking", false);
        // Wraps round to the first waypoint: with three waypoints, index 2 becomes (2 + 1) % 3 =
        // 0. targetWP moves on here, before the routine starts, so the next leg is not measured
        // against the point just reached.
        waypointNum = waypoints.empty() ? 0 : (waypointNum + 1) % static_cast<int>(waypoints.size());
        if (!waypoints.empty())
            if (ash::GameObject* wp = waypoints[static_cast<size_t>(waypointNum)].Get()) targetWP = wp->transform()->position();
        EnterIdle("targetWP reached");
        StartCoroutine(PatrolRoutine());
    }
}

void ZombieScript::UpdateRotate() {
    // A zero direction has no heading to build a rotation from, so it counts as already facing the
    // right way and the turn ends at once.
    float angle = IsZero(rotateDirection)
                      ? 0.0f
                      : ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(rotateDirection));
    if (angle >= kFacing) {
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
    // A pending check outranks the route, and a route outranks prowling. The agent stays stopped
    // through the turn and is released only below, just before it gets its goal.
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
    // While paused the chase does nothing at all, not even turning, although the state already
    // reads chase.
    if (isPause) return;
    ash::GameObject* target = targetToChase.Get();
    HumanScript* th = HumanOf(target);
    // Tested before the grab, so two zombies never hold the same human through this path. The
    // target is dropped and idle entered before PatrolOrProwl, which leaves the state as it finds
    // it.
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
    // The memory value 5 - 1 = 4 stands for a target seen in the latest scan; a lower count means
    // it has been out of sight since, and being close is then not enough. A null target fails on
    // th before its position is read.
    if (th && memoryOftargetToChase == kMemoryScans - 1 && Vector3::Distance(pos, target->transform()->position()) < kGrabReach &&
        !th->escaped) {
        GrabHuman(target);
        return;
    }
    // Measured to the remembered spot, not to the human. Coming this near without having made a
    // grab means the trail has gone cold, so the zombie stops and looks around.
    if (Vector3::Distance(pos, lastKnownTargetPos) < kLostTrail) {
        SetAnim("isRunning", false);
        targetToChase = nullptr;
        StopAgent(true);
        StartCoroutine(LookAroundRoutine());
        World().PlayOn(eatAudioSource.Get(), "disappointmentSounds", -1, kDisappointedVolume);
        EnterIdle("lost the target");
    }
}

void ZombieScript::UpdateCheckPos() {
    TurnAlongPath();
    // The point can be cleared from outside while the zombie is still walking, for instance by
    // ForgetTarget. Without this test it would measure its distance to the world origin.
    if (IsZero(lastKnownTargetPos)) {
        StopCheckPosZombieOnTheWay(nullptr);
        return;
    }
    float d = Vector3::Distance(transform()->position(), lastKnownTargetPos);
    // checkPosBreaker makes sure the clock is started once and not again on every frame spent
    // within a metre of the point.
    if (d < kCheckPosNear && !checkPosBreaker) {
        checkPosBreaker = true;
        StartCoroutine(CheckPosBreakerRoutine());
        // If starting the routine has already moved the zombie out of checkPos, the arrival step
        // below must not overrule that new state.
        if (state != State::checkPos) return;
    }
    if (d < kArrived) {
        StopAgent(true);
        SetAnim("isWalking", false);
        lastKnownTargetPos = Vector3::zero();
        StartCoroutine(LookAroundRoutine());
        EnterIdle("reached the point to check");
    }
}

// The prowl routine is started on arrival and is what leads to the next point; StopProwl deals
// with a prowl cut short by a bump.
void ZombieScript::UpdateProwl() {
    TurnAlongPath();
    if (Vector3::Distance(transform()->position(), prowlPos) < kArrived) {
        StopAgent(true);
        SetAnim("isDumbWalking", false);
        StartCoroutine(ProwlRoutine());
        EnterIdle("prowl point reached");
    }
}

// Only keeps the zombie facing the human it holds; the fight itself runs in the human's routine.
// With the target gone, or straight above or below so that no level direction exists, the zombie
// keeps its heading.
void ZombieScript::UpdateAttack() {
    ash::GameObject* t = attackTarget.Get();
    if (!t) return;
    Vector3 dir = GetDirectionZeroY(t->transform()->position());
    if (IsZero(dir)) return;
    if (ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(dir)) > kFacing) RotateToDir(dir);
}

// The rules are tried in order and the first that acts returns. A touch that rule 2 turns down,
// say because doCollisionOnce is still set, falls through, so a prowling zombie then picks a new
// point under rule 4.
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
        // Shared by rules 2 and 3, so a touch handled by one also holds off the other until
        // ReleaseDoCollisionOnce clears it. Without it, repeated contacts would restart the turn
        // again and again.
        doCollisionOnce = true;
        StartCoroutine(ReleaseDoCollisionOnce());
        StopAgent(true);
        StartCoroutine(CheckIfEatRoutine());
        const Vector3 p = other->transform()->position();
        lastKnownTargetPos = LastKnownTargetPosNavMesh(p);
        SetAnim("isDumbWalking", false);
        SetAnim("isWalking", true);
        // Must be set before the rotate state is stepped, since UpdateRotate measures its
        // remaining angle against this direction.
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
        const Vector3 start{pos.x, kBlockRayHeight, pos.z};
        // The length is the slant from the raised start down to the point, while the ray follows
        // the direction from the zombie's feet. With both on a floor at height 0 and 3 m apart,
        // the ray runs level for about 3.16 m, slightly past the point. The test for a positive
        // length avoids casting a ray of no length.
        const Vector3 to = lastKnownTargetPos - start;
        const float len = to.magnitude();
        ash::RaycastHit hit;
        bool zombieThere = len > 0.0f && ash::Physics::Raycast(start, (lastKnownTargetPos - pos).normalized(), hit, len,
                                                               world.ZombieMask());
        if (zombieThere || Vector3::Distance(pos, lastKnownTargetPos) < kBlockedNear) {
            StopCheckPosZombieOnTheWay(other);
            return;
        }
        // The check goes on in this case: the way ahead is free of zombies and the point is still
        // at least 0.7 m off, so the resolver is given the other zombie's collider to deal with.
        auto* resolver = gameObject()->AddComponent<ZombieCollisionResolver>();
        resolver->col = collision.collider;
        return;
    }
    // 4. Any bump while prowling picks a new point.
    if (state == State::prowl) StopProwl();
}

void InstallZombies() {
    // The returned type information is not used; asking for it is what registers the type, so this
    // has to run before content that names these components is loaded.
    ash::TypeOf<ZombieScript>();
    ash::TypeOf<ZombieCollisionResolver>();
}

}  // namespace game
