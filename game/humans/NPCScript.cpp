/*
 * Moves, turns and defends a person through a small state machine run once per frame. A move order
 * computes a path, a coroutine waits for the agent and picks the first direction, and the rotate
 * state turns the body before handing the path to the agent. The agent's isStopped flag tells the
 * rotate state whether walking or standing follows the turn. The panic loop gives the same move
 * orders and is held back by panicRun until some time after a move has ended.
 */
#include "game/humans/NPCScript.h"

#include <cstdio>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "game/humans/HumanHost.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

ASH_DEFINE_COMPONENT(NPCScript)

void NPCScript::Reflect(ash::TypeInfo& t) {
    // The base fields go in first, so equipment and statistics can be authored on this type as
    // well.
    HumanScript::Reflect(t);
    ash::TypeBuilder<NPCScript>(t)
        .Field("isFighter", &NPCScript::isFighter)
        .Field("karmaPersonage", &NPCScript::karmaPersonage)
        .Field("lightSourceNum", &NPCScript::lightSourceNum);
}

const char* ToName(NPCScript::State s) {
    switch (s) {
        case NPCScript::State::idle: return "idle";
        case NPCScript::State::rotate: return "rotate";
        case NPCScript::State::moving: return "moving";
        case NPCScript::State::defense: return "defense";
    }
    return "?";
}

namespace {

// Navigation area of walkable floor.
constexpr int kWalkableArea = 1;

// The vector is normalised before its height is dropped, so a sloped one comes out shorter than 1:
// (3, 4, 0) becomes (0.6, 0, 0). A vertical one comes out as zero, which is why users of the
// result test its length before building a rotation.
ash::Vector3 FlatDirection(ash::Vector3 v) {
    v = v.normalized();
    v.y = 0.0f;
    return v;
}

std::string Describe(const ash::Vector3& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return buf;
}

}  // namespace

void NPCScript::SetBool(const char* name, bool on) {
    if (ash::Animator* a = anim.Get()) a->SetBool(name, on);
}

void NPCScript::Start() {
    agent = GetComponent<ash::NavMeshAgent>();
    if (ash::NavMeshAgent* a = agent.Get()) {
        // RotateToDir does the turning; an agent that also turned the body would work against it.
        a->updateRotation = false;
        // Kept before any order changes the agent's speed, so NPCMoveTo scales the authored value
        // each time and repeated orders do not multiply up.
        defaultNMSpeed = a->speed;
    } else {
        ash::Debug::Log(name() + " has no navigation agent; it will not move");
    }
    path = ash::NavMeshPath{};
    SetWeaponType();
    if (lightSourceNum >= 0 && static_cast<size_t>(lightSourceNum) < lightSourceObjs.size())
        lightSource = lightSourceObjs[static_cast<size_t>(lightSourceNum)];
    if (ash::GameObject* light = lightSource.Get()) {
        light->SetActive(true);
        // The carried model is shown either way; isLightSourceOn switches only its "Light" child.
        if (ash::Transform* l = light->transform()->Find("Light")) l->gameObject()->SetActive(isLightSourceOn);
    }
}

void NPCScript::Update() {
    if (isDead) return;
    switch (state) {
        case State::idle: break;
        case State::rotate: UpdateRotate(); break;
        case State::moving: UpdateMoving(); break;
        case State::defense: UpdateDefense(); break;
    }
}

void NPCScript::UpdateRotate() {
    // A zero direction has no facing and counts as reached, as does anything within 1 degree.
    if (rotateDir.sqrMagnitude() > 1e-8f &&
        ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(rotateDir)) > 1.0f) {
        RotateToDir();
        return;
    }
    ash::NavMeshAgent* a = agent.Get();
    // Turning in place borrows the walking animation. It is cleared before movingAnim is set, so a
    // run does not keep the walk flag on.
    SetBool("isWalking", false);
    // NPCMoveTo clears isStopped and RotateTo sets it, so a running agent means that a path is
    // waiting to be walked.
    if (a && !a->isStopped) {
        a->SetPath(path);
        if (!movingAnim.empty()) SetBool(movingAnim.c_str(), true);
        state = State::moving;
    } else {
        state = State::idle;
    }
}

void NPCScript::UpdateMoving() {
    ash::NavMeshAgent* a = agent.Get();
    if (!a) {
        state = State::idle;
        return;
    }
    ash::Vector3 dir = FlatDirection(a->steeringTarget() - transform()->position());
    if (dir.sqrMagnitude() > 1e-8f &&
        ash::Quaternion::Angle(transform()->rotation(), ash::Quaternion::LookRotation(dir)) > 1.0f) {
        // RotateToDir reads rotateDir, so the direction is stored there first. Here the body turns
        // while it moves, following each bend.
        rotateDir = dir;
        RotateToDir();
    }
    if (ash::Vector3::Distance(a->position(), a->destination()) < 0.2f) {
        ash::Debug::Log("End moving " + name());
        // All three flags are cleared without asking movingAnim, so whichever gait was playing
        // stops.
        SetBool("isWalking", false);
        SetBool("isRunning", false);
        SetBool("isRunPanicking", false);
        StartCoroutine(ResetPanicRunRoutine());
        a->isStopped = true;
        state = State::idle;
    }
}

void NPCScript::UpdateDefense() {
    if (!attacked) {
        state = State::idle;
        return;
    }
    // StartDefenseRoutine sets the timer to 0, so the first blow falls on the first update. The
    // timer is then refilled and loses this frame's time at once, which keeps blows one
    // weaponCooldownTime apart.
    if (defenceTimer <= 0.0f) {
        StartCoroutine(AttackRoutine());
        defenceTimer = weaponCooldownTime;
    }
    defenceTimer -= ash::Time::deltaTime;
}

void NPCScript::RotateToDir() {
    // Without an agent the speed counts as 1. At agent speed 2 and a frame of 0.02 s the step is 2
    // × 3 × 0.02 = 0.12 rad, about 7 degrees.
    ash::NavMeshAgent* a = agent.Get();
    // A faster person turns faster: agent speed × 3 rad/s.
    float step = (a ? a->speed : 1.0f) * 3.0f * ash::Time::deltaTime;
    ash::Vector3 forward = ash::Vector3::RotateTowards(transform()->forward(), rotateDir, step, 0.0f);
    forward.y = 0.0f;
    if (forward.sqrMagnitude() > 1e-8f) transform()->SetRotation(ash::Quaternion::LookRotation(forward));
}

void NPCScript::NPCMoveTo(const ash::Vector3& pos, const std::string& animation) {
    ash::Debug::Log(name() + " move to " + Describe(pos));
    movingAnim = animation;
    ash::NavMeshAgent* a = agent.Get();
    if (!a) {
        ash::Debug::Log(name() + " cannot move: no navigation agent");
        return;
    }
    // Any animation but "isWalking" doubles the pace: an authored 1.5 m/s with shoe factor 1.2
    // gives 1.8 walking and 3.6 running.
    a->speed = speed * defaultNMSpeed * (animation == "isWalking" ? 1.0f : 2.0f);
    a->isStopped = false;
    // A failed calculation must not leave the corners of an earlier order behind; with none,
    // RotateToNextPosition faces the target itself.
    if (!a->CalculatePath(pos, path)) path.ClearCorners();
    SetBool("isWalking", true);
    StartCoroutine(RotateToNextPosition(pos));
}

ash::Routine NPCScript::RotateToNextPosition(ash::Vector3 pos) {
    // Without an agent the condition is false and the wait ends at once.
    co_await ash::WaitWhile{[this] {
        ash::NavMeshAgent* a = agent.Get();
        return a && a->pathPending();
    }};
    // The first bend of the path; a target the agent cannot reach is faced itself.
    ash::Vector3 face = path.corners.size() >= 2 ? path.corners[1] : pos;
    rotateDir = FlatDirection(face - transform()->position());
    SetBool("isWalking", true);
    state = State::rotate;
}

void NPCScript::RotateTo(const ash::Vector3& pos) {
    rotateDir = FlatDirection(pos - transform()->position());
    // Halts a move in progress and makes the rotate state end in idle.
    if (ash::NavMeshAgent* a = agent.Get()) a->isStopped = true;
    SetBool("isWalking", true);
    state = State::rotate;
}

void NPCScript::PanicRun() { StartCoroutine(PanicRunRoutine()); }

ash::Routine NPCScript::PanicRunRoutine() {
    // The list is taken once: a zombie that rises later does not scare this run.
    ZombieWorld& world = ZombieWorld::Get();
    HumanHost& host = HumanHost::Get();
    std::vector<ash::Ref<ash::GameObject>> scary = world.ZombieList();
    if (host.TwoPlayers()) {
        scary.emplace_back(ash::GameObject::Find("Characters/PlayerJason"));
        scary.emplace_back(ash::GameObject::Find("Characters/PlayerEmily"));
    } else {
        scary.emplace_back(host.Player());
    }
    // A grabbed or fallen person runs no more.
    auto over = [this] { return attacked || isDead; };
    while (!over()) {
        co_await ash::WaitWhile{[this] { return panicRun; }};
        // Asked again because a zombie may have grabbed the person during the wait.
        if (over()) co_return;
        for (const auto& ref : scary) {
            ash::GameObject* other = ref.Get();
            // Skips entries whose object is gone or was not found, and the person himself.
            if (!other || other == gameObject()) continue;
            ash::Vector3 me = transform()->position();
            ash::Vector3 to = other->transform()->position() - me;
            float dist = to.magnitude();
            if (dist >= kPanicDistance) continue;
            ash::Vector3 eye = headObj.Get() ? headObj.Get()->transform()->position() : me;
            // The ray starts at the head but runs parallel to the line between the two positions.
            // The length test avoids a division by zero, so an object on the same spot counts as
            // seen.
            if (dist > 1e-4f && ash::Physics::Raycast(eye, to / dist, dist, world.ObstacleVisualMask())) continue;
            // Holds the loop at its wait until ResetPanicRunRoutine clears the flag; otherwise a
            // new point could be drawn every 0.8 s in mid-run.
            panicRun = true;
            NPCMoveTo(world.RandomNavSphere(me, kPanicRunDistance, kWalkableArea), "isRunPanicking");
            const bool male = GetGender() == "Male";
            host.PlayRandomSound(male ? "manScreamSounds" : "womanScreamSounds", male ? 0.4f : 0.5f);
            host.AddNoiseObjectToList(gameObject(), kScreamNoise);
        }
        co_await ash::WaitForSeconds{0.8f};
    }
}

ash::Routine NPCScript::ResetPanicRunRoutine() {
    co_await ash::WaitForSeconds{2.2f};
    panicRun = false;
}

ash::Routine NPCScript::StartDefenseRoutine() {
    co_await ash::WaitForSeconds{0.5f};
    // The person may have died during the half second, and the defense state must not start then.
    if (isDead) co_return;
    defenceTimer = 0.0f;
    state = State::defense;
}

}  // namespace game
