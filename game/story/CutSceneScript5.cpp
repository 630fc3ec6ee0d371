/*
 * Tells one person's story as a single coroutine: she works until the zombie gives chase, turns to
 * it, flees, dies, drops a key and, once risen, receives a route and a speed. Start checks the
 * references and finds the hand before StoryRoutine begins. The staff object serves as both the
 * living person and the zombie she becomes, so the routine asks it for a different component at
 * each stage.
 */
#include "game/story/CutSceneScript5.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/ModelBuilder.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/story/KeyDrop.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript5)

void CutSceneScript5::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript5>(t)
        .Field("staff", &CutSceneScript5::staff)
        .Field("zombie", &CutSceneScript5::zombie)
        .Field("waypoints", &CutSceneScript5::waypoints)
        .Field("chair", &CutSceneScript5::chair)
        .Field("leftHand", &CutSceneScript5::leftHand);
}

void CutSceneScript5::Start() {
    NPCScript* npc = staff ? staff->GetComponent<NPCScript>() : nullptr;
    if (!npc || !zombie || !chair) {
        ash::Debug::Log("CutSceneScript5: the staff member, the zombie or the chair is missing; no story");
        return;
    }
    // The hand is built with the character's model, after the level's references were bound.
    if (!leftHand)
        if (ash::Transform* h = staff->transform()->Find(ash::HumanoidBones::kLeftHand)) leftHand = h->gameObject();
    // Keeps her in the working animation until StoryRoutine clears the flag on the chase.
    if (ash::Animator* a = npc->anim.Get()) a->SetBool("isInteracting", true);
    StartCoroutine(StoryRoutine());
}

ash::Routine CutSceneScript5::StoryRoutine() {
    // This lambda and the next fetch the component at every test, so no pointer is kept over a
    // wait.
    auto zombieChases = [this] {
        ZombieScript* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr;
        return z && z->state == ZombieScript::State::chase;
    };
    auto person = [this] { return staff ? staff->GetComponent<NPCScript>() : nullptr; };
    // Losing the person also ends the wait; otherwise the routine would hang if the zombie never
    // gave chase.
    co_await ash::WaitUntil{[&] { return zombieChases() || !person(); }};
    if (NPCScript* npc = person()) {
        if (ash::Animator* a = npc->anim.Get()) a->SetBool("isInteracting", false);
        if (zombie) npc->RotateTo(zombie->transform()->position());
    }
    co_await ash::WaitForSeconds{0.7f};
    if (NPCScript* npc = person()) {
        HumanHost::Get().PlayRandomSound("womanScreamSounds", 0.5f);
        if (chair) npc->NPCMoveTo(chair->transform()->position(), "isRunning");
    }
    co_await ash::WaitUntil{[&] {
        NPCScript* npc = person();
        return !npc || npc->isDead;
    }};
    co_await ash::WaitForSeconds{3.5f};
    // Her body may already be rising; the key falls all the same.
    DropKeyAtHand(leftHand.Get(), person());
    // The tag on the same object marks her rising. A destroyed body ends the wait too, and the
    // next line leaves.
    co_await ash::WaitUntil{[this] { return !staff || staff->CompareTag("zombie"); }};
    if (!staff) co_return;
    co_await ash::WaitForSeconds{1.0f};
    ZombieScript* risen = staff ? staff->GetComponent<ZombieScript>() : nullptr;
    if (!risen) co_return;
    risen->waypoints = waypoints;
    // Replacing the route does not change the current target, so the first point is set as well;
    // an empty route or a null first entry leaves the old target.
    if (!waypoints.empty() && waypoints[0]) risen->targetWP = waypoints[0]->transform()->position();
    if (ash::NavMeshAgent* a = risen->agent.Get()) a->speed = kRisenSpeed;
    risen->defaultNMSpeed = kRisenSpeed;
}

}  // namespace game
