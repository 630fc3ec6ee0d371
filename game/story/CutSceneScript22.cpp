/*
 * Plays the staff member's flight as a single coroutine that sleeps on conditions polled against
 * the live objects. Start checks the references, fills in the hand and sets the waiting animation;
 * StoryRoutine then goes from chase to arrival, second chase, death and the key. Each conditional
 * wait also ends once she no longer exists, so the routine runs on to its end rather than hanging.
 */
#include "game/story/CutSceneScript22.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/ModelBuilder.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/story/KeyDrop.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript22)

void CutSceneScript22::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript22>(t)
        .Field("staff", &CutSceneScript22::staff)
        .Field("zombie", &CutSceneScript22::zombie)
        .Field("door", &CutSceneScript22::door)
        .Field("waypoint", &CutSceneScript22::waypoint)
        .Field("leftHand", &CutSceneScript22::leftHand);
}

void CutSceneScript22::Start() {
    NPCScript* npc = staff ? staff->GetComponent<NPCScript>() : nullptr;
    if (!npc || !zombie || !waypoint) {
        ash::Debug::Log("CutSceneScript22: the staff member, the zombie or her hiding place is missing; no story");
        return;
    }
    // The hand is built with the character's model, after the level's references were bound.
    if (!leftHand)
        if (ash::Transform* h = staff->transform()->Find(ash::HumanoidBones::kLeftHand)) leftHand = h->gameObject();
    if (ash::Animator* a = npc->anim.Get()) a->SetBool("isInteracting", true);
    StartCoroutine(StoryRoutine());
}

ash::Routine CutSceneScript22::StoryRoutine() {
    // Looked up afresh after each wait: she may be destroyed while the routine sleeps, and a
    // pointer kept across a co_await could dangle.
    auto person = [this] { return staff ? staff->GetComponent<NPCScript>() : nullptr; };
    // A chase counts whoever its target is. A missing zombie counts as not chasing.
    auto zombieChases = [this, person] {
        ZombieScript* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr;
        return !person() || (z && z->state == ZombieScript::State::chase);
    };
    co_await ash::WaitUntil{zombieChases};
    if (NPCScript* npc = person()) {
        if (ash::Animator* a = npc->anim.Get()) a->SetBool("isInteracting", false);
        HumanHost::Get().PlayRandomSound("womanScreamSounds", 0.5f);
        if (waypoint) npc->NPCMoveTo(waypoint->transform()->position(), "isRunning");
    }
    // Death or an attack ends the wait too, as she may then never arrive. Height is ignored:
    // offsets of 0.3 and 0.4 give 0.5, which counts as arrived.
    co_await ash::WaitUntil{[&] {
        NPCScript* npc = person();
        if (!npc || npc->isDead || npc->attacked || !waypoint) return true;
        ash::Vector3 d = npc->transform()->position() - waypoint->transform()->position();
        return std::hypot(d.x, d.z) <= kArrived;
    }};
    co_await ash::WaitForSeconds{0.5f};
    if (NPCScript* npc = person(); npc && !npc->attacked && door) npc->RotateTo(door->transform()->position());
    // Passes at once if the zombie is still chasing when she has turned.
    co_await ash::WaitUntil{zombieChases};
    if (NPCScript* npc = person(); npc && !npc->isDead) {
        HumanHost::Get().PlayRandomSound("womanScreamSounds", 0.5f);
        npc->PanicRun();
    }
    co_await ash::WaitUntil{[&] {
        NPCScript* npc = person();
        return !npc || npc->isDead;
    }};
    co_await ash::WaitForSeconds{3.5f};
    DropKeyAtHand(leftHand.Get(), person());
}

}  // namespace game
