/*
 * Runs two coroutines side by side: SwatRoutine leads an officer along two waypoints once the
 * listed zombies are down, and KeyRoutine waits for his death, whatever its cause, and drops the
 * key. They meet only in his isDead flag, which SwatRoutine sets itself at the end of the walk.
 * Start checks the officer and the waypoints and makes room for the ammunition first, because the
 * routines index these lists without testing their size.
 */
#include "game/story/CutSceneScript60.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/humans/NPCScript.h"
#include "game/story/KeyDrop.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript60)

void CutSceneScript60::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript60>(t)
        .Field("swat", &CutSceneScript60::swat)
        .Field("waypoints", &CutSceneScript60::waypoints)
        .Field("zombies", &CutSceneScript60::zombies)
        .Field("zombieCorpses", &CutSceneScript60::zombieCorpses);
}

namespace {

float Flat(ash::Vector3 a, ash::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// An empty reference or an object without a ZombieScript counts as down, so a gap in the list
// cannot hold up the story.
bool ZombieDown(const ash::Ref<ash::GameObject>& z) {
    if (!z) return true;
    auto* s = z->GetComponent<ZombieScript>();
    return !s || s->isDead;
}

}  // namespace

void CutSceneScript60::Start() {
    m_ = story::FindManagers();
    for (const Obj& z : zombieCorpses) story::PoseZombieCorpse(m_, z.Get());
    auto* npc = swat ? swat->GetComponent<NPCScript>() : nullptr;
    if (!npc || waypoints.size() < 2) {
        ash::Debug::Log("CutSceneScript60: the officer or his two waypoints are missing; no story");
        return;
    }
    npc->critChance = 1.0f;
    // Slot 1 must exist before it is written: {4} becomes {4, 0} and then {4, kShells}.
    if (npc->bullets.size() < 2) npc->bullets.resize(2, 0);
    npc->bullets[1] = kShells;
    StartCoroutine(KeyRoutine());
    StartCoroutine(SwatRoutine());
}

// An officer who is missing counts as dead, which keeps the waits built on this from hanging.
bool CutSceneScript60::SwatDead() const {
    auto* h = swat ? swat->GetComponent<HumanScript>() : nullptr;
    return !h || h->isDead;
}

ash::Routine CutSceneScript60::KeyRoutine() {
    co_await ash::WaitUntil{[this] { return SwatDead(); }};
    co_await ash::WaitForSeconds{2.5f};
    // A body destroyed within the 2.5 s leaves no place for the key, and none is dropped.
    if (!swat) co_return;
    ash::GameObject* torso = nullptr;
    if (auto* h = swat->GetComponent<HumanScript>()) torso = h->torso.Get();
    // The torso gives the place where the body lies; without one the object's own position is
    // used.
    DropKeyNearFloor((torso ? torso : swat.Get())->transform()->position());
}

// Also true when he is dead or gone, so that the walking loop ends; the caller has to ask SwatDead
// before treating it as an arrival.
bool CutSceneScript60::Arrived(const ash::Vector3& to, float near) const {
    auto* n = swat ? swat->GetComponent<NPCScript>() : nullptr;
    return !n || n->isDead || Flat(swat->transform()->position(), to) <= near;
}

// Clears the same animation flag that was passed to Order, so both calls of a leg must use the
// same name.
void CutSceneScript60::Halt(const char* anim) {
    auto* n = swat ? swat->GetComponent<NPCScript>() : nullptr;
    if (!n || n->isDead) return;
    if (ash::NavMeshAgent* a = n->agent.Get()) a->isStopped = true;
    n->state = NPCScript::State::idle;
    if (n->anim) n->anim->SetBool(anim, false);
}

void CutSceneScript60::Order(const ash::Vector3& to, const char* anim, bool again) {
    auto* n = swat ? swat->GetComponent<NPCScript>() : nullptr;
    if (!n || n->isDead) return;
    // Given again only when the first order did not set him off.
    if (again && n->anim && n->anim->GetBool(anim)) return;
    n->NPCMoveTo(to, anim);
}

ash::Routine CutSceneScript60::SwatRoutine() {
    // While any zombie stands, only the officer's death ends the wait; with all of them down, or
    // an empty list, it ends at once.
    co_await ash::WaitUntil{[this] {
        for (const Obj& z : zombies)
            if (!ZombieDown(z)) return SwatDead();
        return true;
    }};
    if (SwatDead()) co_return;  // they got him first: he rises all the same, the key still drops
    if (auto* n = swat->GetComponent<NPCScript>()) n->bullets[1] = 1;
    co_await ash::WaitForSeconds{2.0f};
    // Two legs: a run to the first point, 2 s, a walk to the second.
    const char* anims[2] = {"isRunning", "isWalking"};
    const float nears[2] = {0.5f, 0.6f};
    for (int leg = 0; leg < 2; ++leg) {
        if (leg == 1) co_await ash::WaitForSeconds{2.0f};
        if (SwatDead() || !waypoints[leg]) co_return;
        const ash::Vector3 to = waypoints[leg]->transform()->position();
        Order(to, anims[leg], false);
        // One second is given for the first order to take effect. The second call does nothing if
        // the animation flag is already on.
        co_await ash::WaitForSeconds{1.0f};
        Order(to, anims[leg], true);
        while (!Arrived(to, nears[leg])) co_await ash::NextFrame{};
        if (SwatDead()) co_return;
        Halt(anims[leg]);
    }
    co_await ash::WaitForSeconds{3.0f};
    auto* n = swat ? swat->GetComponent<NPCScript>() : nullptr;
    if (!n || n->isDead) co_return;
    // The bites he took finish him where he stands.
    n->isDead = true;
    // With isDead set, KeyRoutine's wait ends and the key falls 2.5 s later, while this routine
    // goes on with the body.
    if (ash::NavMeshAgent* a = n->agent.Get()) a->SetEnabled(false);
    if (auto* c = n->mainCollider.Get()) c->SetEnabled(false);
    n->EnableTorsoCollider();
    if (n->anim) n->anim->SetTrigger("death C");
    n->SetDeadSkin(2, false);
    co_await ash::WaitForSeconds{1.0f};
    if (!swat) co_return;
    story::MarkJustKilled(swat.Get(), 2);
    if (auto* npc = swat->GetComponent<NPCScript>()) npc->SetEnabled(false);
    co_await ash::WaitUntil{[this] { return !swat || swat->CompareTag("zombie"); }};
    co_await ash::WaitForSeconds{0.5f};
    // The officer's object is now a zombie, so the helmet, health and strength go to its
    // ZombieScript; without one he keeps what he has.
    auto* risen = swat ? swat->GetComponent<ZombieScript>() : nullptr;
    if (!risen) co_return;
    risen->haveHelmet = true;
    risen->health = kRisenHealth;
    risen->attackStrength = kRisenAttackStrength;
}

}  // namespace game
