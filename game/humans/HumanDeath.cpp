// After the bite: the fall, the body, the dropped things and the slow rising.
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Image.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/ReanimationScript.h"

namespace game {

void HumanScript::EnableTorsoCollider() {
    if (auto* t = torso.Get())
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetEnabled(true);
}

void HumanScript::BodyFallSound() {
    ash::Animator* a = anim.Get();
    const bool heavy = a && a->GetCurrentAnimatorStateInfo(0).IsName("Death D");
    HumanHost::Get().PlaySound(heavy ? "bodyFallSoundsHeavy" : "bodyFallSounds", 0, 1.0f, true);
}

void HumanScript::DeathAnimDone() {
    if (readyToEat) return;  // the event fires once per death; a replayed clip changes nothing
    if (HumanHost::Get().Player() == gameObject()) FightRecord::Get().OpenLostMenu();
    gameObject()->tag = "humanBody";
    if (auto* t = torso.Get()) {
        t->tag = "humanBody";
        t->layer = 12;
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetTrigger(true);
    }
    readyToEat = true;
    // A head shot leaves the body lying for good; a whole head rises.
    ash::GameObject* head = headObj.Get();
    if (!head || head->activeSelf()) StartCoroutine(Reanimation());
    else if (auto* bar = healthBar.Get()) ash::Destroy(bar);
    if (weapon != Weapon::Fist)
        for (auto& w : weaponObjs)
            if (auto* g = w.Get()) g->SetActive(false);
}

ash::Routine HumanScript::Reanimation() {
    if (auto* img = lifeFillImage.Get()) img->color = ash::Color(0.537f, 0.478f, 0.31f, 1.0f);
    reanimationTimer = 0.0f;
    fightFill = 0.0f;
    bool stage1 = false, stage2 = false;
    while (true) {
        co_await ash::WaitForEndOfFrame{};
        if (reanimationTimer >= 1.0f) break;
        // A full bar takes 20 s; it stands still while a zombie eats the body.
        if (!isEaten) {
            reanimationTimer += ash::Time::deltaTime / 20.0f;
            fightFill = reanimationTimer;
            if (auto* img = lifeFillImage.Get()) img->fillAmount = fightFill;
        }
        if (!stage1 && fightFill > 0.4f && bittenState == 0) {
            stage1 = true;
            skinStage = 1;
        }
        if (!stage2 && fightFill > 0.8f && bittenState <= 1) {
            stage2 = true;
            skinStage = 2;
        }
    }
    ash::Debug::Log(name() + " reanimated");
    if (auto* bar = healthBar.Get()) ash::Destroy(bar);
    ash::GameObject* obj = ash::GameObject::Create("Reanimation");
    auto* r = obj->AddComponent<ReanimationScript>();
    r->zombieTemplate = reanimationZombieTemplate;
    r->HumanToZombie(gameObject());
}

}  // namespace game
