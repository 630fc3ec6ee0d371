/*
 * Plays the locked-room scene as coroutines that share the humans, zombies and door set in the
 * scene. StoryRoutine is the spine: it polls the door's lock, then watches for person 1 to be
 * seized. It starts ReleaseRoutine when the lock reaches zero and PanicRoutine at the seizure, and
 * both run beside it. The small helpers fetch each script again after a wait and give null for a
 * missing or risen person, since the crowd changes while the routines sleep.
 */
#include "game/story/CutSceneScript10.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/NoisePropagation.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript10)

void CutSceneScript10::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript10>(t)
        .Field("humans", &CutSceneScript10::humans)
        .Field("zombies", &CutSceneScript10::zombies)
        .Field("door", &CutSceneScript10::door)
        .Field("waypoints", &CutSceneScript10::waypoints);
}

namespace {

// Navigation area of walkable floor.
constexpr int kWalkableArea = 1;

using Obj = ash::Ref<ash::GameObject>;

Obj At(const std::vector<Obj>& list, size_t i) { return i < list.size() ? list[i] : Obj{}; }

// A person still in the crowd: not risen, and the NPC of the object.
NPCScript* Person(const Obj& o) {
    // The tag is tested before the component, so an object that has risen gives null even if it
    // still has its NPCScript.
    if (!o || o->CompareTag("zombie")) return nullptr;
    return o->GetComponent<NPCScript>();
}

ZombieScript* Zombie(const Obj& o) { return o ? o->GetComponent<ZombieScript>() : nullptr; }

void SetAnim(const Obj& who, const char* name, bool on) {
    if (NPCScript* p = Person(who))
        if (ash::Animator* a = p->anim.Get()) a->SetBool(name, on);
}

// A missing object counts as immensely far away, so a wait for two objects to draw apart ends
// instead of hanging.
float Apart(const Obj& a, const Obj& b) {
    if (!a || !b) return 1e9f;
    return ash::Vector3::Distance(a->transform()->position(), b->transform()->position());
}

}  // namespace

void CutSceneScript10::Start() {
    // The routines pick people and zombies by fixed index, so a short list means no story at all.
    // The DoorScript is required because LockStrength gives 0 without one, which would read as a
    // lock already broken.
    if (humans.size() < 7 || zombies.size() < 3 || !door || !door->GetComponent<DoorScript>()) {
        ash::Debug::Log("CutSceneScript10: needs 7 humans, 3 zombies and the crowd's door; no story");
        return;
    }
    StartCoroutine(StoryRoutine());
}

float CutSceneScript10::LockStrength() const {
    DoorScript* d = door ? door->GetComponent<DoorScript>() : nullptr;
    return d ? d->lockStrength : 0.0f;
}

ash::Routine CutSceneScript10::StoryRoutine() {
    SetAnim(At(humans, 2), "isTalking", true);
    co_await ash::WaitForSeconds{0.8f};
    SetAnim(At(humans, 6), "isInteracting", true);
    SetAnim(At(humans, 3), "isTalking", true);
    if (ZombieScript* z = Zombie(At(zombies, 1)); z && At(humans, 1)) z->CheckPosWalkTo(humans[1]->transform()->position());
    if (ZombieScript* z = Zombie(At(zombies, 2)); z && At(humans, 3)) z->CheckPosWalkTo(humans[3]->transform()->position());

    while (LockStrength() >= kLockGiving) co_await ash::NextFrame{};
    SetAnim(At(humans, 2), "isTalking", false);
    SetAnim(At(humans, 3), "isTalking", false);
    // The last person is left out: of seven, this turns 0 to 5. Person 6 keeps the interacting
    // clip until the lock is gone and is turned to the door only after the first seizure.
    for (size_t i = 0; i + 1 < humans.size(); ++i)
        if (NPCScript* p = Person(humans[i]); p && !p->isDead && !p->attacked) p->RotateTo(door->transform()->position());

    while (LockStrength() > 0.0f) co_await ash::NextFrame{};
    // Started rather than awaited, so the watch for the first seizure below begins while the
    // zombies are still being let in.
    StartCoroutine(ReleaseRoutine());
    SetAnim(At(humans, 6), "isInteracting", false);

    // Person 1 is looked up anew on each frame, so no pointer is kept across a wait.
    for (;;) {
        NPCScript* first = Person(At(humans, 1));
        if (first && first->attacked) break;
        co_await ash::NextFrame{};
    }
    HumanHost::Get().PlayRandomSound("womanScreamSounds", 0.5f);
    StartCoroutine(PanicRoutine());
    if (NPCScript* p = Person(At(humans, 6)); p && !p->attacked && !p->isDead) p->RotateTo(door->transform()->position());
    co_await ash::WaitForSeconds{1.0f};
    HumanHost::Get().PlayRandomSound("manScreamSounds", 0.6f);
    SetAnim(At(humans, 4), "isPanicking", true);
    co_await ash::WaitForSeconds{1.0f};
    if (ZombieScript* z = Zombie(At(zombies, 0))) {
        // The route and the current target are set together, so zombie 0 heads for the first point
        // of its new route.
        z->waypoints = waypoints;
        if (!waypoints.empty() && waypoints[0]) z->targetWP = waypoints[0]->transform()->position();
    }
}

// The two at the broken door go in one after the other, and the third follows them in.
ash::Routine CutSceneScript10::ReleaseRoutine() {
    Obj z1 = At(zombies, 1), z2 = At(zombies, 2);
    const bool firstIsFarther = Apart(z1, door) > Apart(z2, door);
    ZombieScript* farther = Zombie(firstIsFarther ? z1 : z2);
    // The farther zombie is held so that the nearer one gains a lead. Once they are more than
    // kApart (1.5 m) from each other, both agents are released, whichever was held.
    if (farther) farther->StopAgent(true);
    while (z1 && z2 && Apart(z1, z2) <= kApart) co_await ash::NextFrame{};
    if (ZombieScript* z = Zombie(z1)) z->StopAgent(false);
    if (ZombieScript* z = Zombie(z2)) z->StopAgent(false);
    // Zombie 0 is sent only when both others are more than kApart away from it. It runs to where
    // person 5 stands at that moment.
    Obj z0 = At(zombies, 0);
    while (z0 && (Apart(z1, z0) <= kApart || Apart(z2, z0) <= kApart)) co_await ash::NextFrame{};
    ZombieScript* z = Zombie(z0);
    if (z && !z->isDead && At(humans, 5)) z->ChaseRunTo(humans[5]->transform()->position());
}


// Everyone who can runs somewhere else, over and over, until a pass finds nobody left to run.
ash::Routine CutSceneScript10::PanicRoutine() {
    for (;;) {
        // Stays false only if the whole pass met nobody able to run, which is what ends the
        // routine.
        bool moved = false;
        for (const Obj& o : humans) {
            NPCScript* p = Person(o);
            if (!p || p->attacked || p->isDead) continue;
            const ash::Vector3 to = noise::RandomNavSphere(o->transform()->position(), kPanicDistance, kWalkableArea);
            p->NPCMoveTo(to, p->isFighter ? "isRunning" : "isRunPanicking");
            moved = true;
            // Up to a second between people keeps them from bolting in step. The next person is
            // checked after the pause, so one seized meanwhile is passed over.
            co_await ash::WaitForSeconds{ash::Random::Range(0.0f, 1.0f)};
        }
        if (!moved) co_return;
        co_await ash::WaitForSeconds{ash::Random::Range(1.0f, 4.0f)};
    }
}

}  // namespace game
