// The end of a fight from the zombie's side: the bite of a lost human, knock-downs and head shots.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

void ZombieScript::BiteHuman(ash::GameObject* human) {
    HumanScript* h = human ? human->GetComponent<HumanScript>() : nullptr;
    if (!h) return;
    h->emojiIndex = 3;
    if (auto* a = anim.Get()) a->SetTrigger("bite");
    if (auto* ha = h->anim.Get()) {
        int pick = ash::Random::Range(0, 3);
        ha->SetTrigger(pick == 0 ? "death A" : pick == 1 ? "death C" : "death D");
    }
    h->attacked = false;
}

void ZombieScript::RandomDeath(const std::string& hand) {
    auto* a = anim.Get();
    if (!a) return;
    if (hand == "left") {
        a->SetTrigger(ash::Random::Range(0, 2) == 0 ? "death A" : "death D");
    } else {
        int pick = ash::Random::Range(0, 3);
        a->SetTrigger(pick == 0 ? "death A" : pick == 1 ? "death B" : "death C");
    }
}

void ZombieScript::StartKnockDown(ash::Component& runner, ZombieScript& zombie, const std::string& hand) {
    runner.StartCoroutine(KnockedDownRoutine(ash::Ref<ZombieScript>(zombie), hand));
}

void ZombieScript::StartHeadShot(ash::Component& runner, ZombieScript& zombie, const std::string& hand) {
    runner.StartCoroutine(HeadShotRoutine(ash::Ref<ZombieScript>(zombie), hand));
}

ash::Routine ZombieScript::KnockedDownRoutine(ash::Ref<ZombieScript> zombie, std::string hand) {
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    z->knockdown = true;
    z->StopAgent(true);
    z->EnterIdle("knocked down");
    z->StopAllMovingAnims();
    z->lastKnownTargetPos = {};
    z->isCheckPos = false;
    co_await ash::WaitForSeconds{0.2f};
    if (!(z = zombie.Get())) co_return;
    if (auto* v = z->viewMeshFilter.Get()) v->SetActive(false);
    z->attackTarget = nullptr;
    z->RandomDeath(hand);
    if (auto* c = z->mainCollider.Get()) c->SetEnabled(false);
    co_await ash::WaitForSeconds{3.5f};
    if (!(z = zombie.Get())) co_return;
    if (auto* a = z->anim.Get()) {
        a->SetTrigger("wakeUp");
        // A fall on the face gets up facing back the way the zombie came.
        if (a->GetCurrentAnimatorStateInfo(0).IsName("Death D")) {
            ash::Transform& t = *z->transform();
            t.SetForward(t.forward() * -1.0f);
        }
    }
    if (auto* torso = z->torso.Get())
        if (auto* box = torso->GetComponent<ash::BoxCollider>()) box->SetTrigger(false);
    co_await ash::WaitForSeconds{2.7f};
    if (!(z = zombie.Get())) co_return;
    if (auto* c = z->mainCollider.Get()) c->SetEnabled(true);
    if (auto* v = z->viewMeshFilter.Get()) v->SetActive(true);
    z->knockdown = false;
    z->StartCoroutine(z->LookAroundRoutine());
}

ash::Routine ZombieScript::HeadShotRoutine(ash::Ref<ZombieScript> zombie, std::string hand) {
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    z->knockdown = true;
    z->isDead = true;
    if (auto* ag = z->agent.Get()) ag->SetEnabled(false);
    auto& list = ZombieWorld::Get().ZombieList();
    std::erase_if(list, [&](const Obj& o) { return o.Get() == z->gameObject(); });
    if (auto* h = z->headObj.Get()) h->SetActive(false);
    co_await ash::WaitForSeconds{0.2f};
    if (!(z = zombie.Get())) co_return;
    z->RandomDeath(hand);
    if (auto* c = z->mainCollider.Get()) c->SetEnabled(false);
    z->StopAllCoroutines();
    co_await ash::WaitForSeconds{3.0f};
    if (!(z = zombie.Get())) co_return;
    if (auto* a = z->anim.Get()) a->SetEnabled(false);
    z->SetEnabled(false);
}

}  // namespace game

namespace game {

bool ZombieScript::RisesIdle(int lightMode, bool walkInDark, bool lowPerformance, size_t zombies) {
    if (lightMode == 1 && !walkInDark) return true;
    if (lowPerformance && zombies > 3) return true;
    return zombies > 5;
}

ash::Routine ZombieScript::ReanimationRoutine(ash::Ref<ZombieScript> zombie, bool lowPerformance) {
    co_await ash::WaitForSeconds{0.2f};
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    if (auto* a = z->anim.Get()) {
        a->SetTrigger("wakeUp");
        if (a->GetCurrentAnimatorStateInfo(0).IsName("Death D")) {
            ash::Transform& t = *z->transform();
            t.SetForward(t.forward() * -1.0f);
        }
    }
    if (auto* torso = z->torso.Get())
        if (auto* box = torso->GetComponent<ash::BoxCollider>()) box->SetTrigger(false);
    co_await ash::WaitForSeconds{3.8f};
    if (!(z = zombie.Get())) co_return;
    if (auto* c = z->mainCollider.Get()) c->SetEnabled(true);
    if (auto* ag = z->agent.Get()) ag->SetEnabled(true);
    if (auto* v = z->viewMeshFilter.Get()) v->SetActive(true);
    z->knockdown = false;
    ZombieWorld& w = ZombieWorld::Get();
    z->stayIdle = RisesIdle(w.LightMode(), z->walkInDark, lowPerformance, w.ZombieList().size());
    z->StartCoroutine(z->LookAroundRoutine());
}

void ZombieScript::DeathAnimDone() {
    if (isDead) {
        gameObject()->tag = "zombieBody";
        if (auto* t = torso.Get()) t->tag = "zombieBody";
    }
    if (auto* t = torso.Get())
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetTrigger(true);
}

}  // namespace game
