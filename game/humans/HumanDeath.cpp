// After the bite: the fall, the blood, the body, the dropped things and the slow rising.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/base/GameLayers.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/NPCScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/humans/ReanimationScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

constexpr int kWalkableArea = 1;

// A missing animator counts as "not in this state", so BloodSplatter carries on and BodyFallSound
// falls back to the ordinary fall sounds.
bool InState(const ash::Ref<ash::Animator>& anim, const char* state) {
    ash::Animator* a = anim.Get();
    return a && a->GetCurrentAnimatorStateInfo(0).IsName(state);
}

void PlayRandomClip(std::string_view bank, float volume) { HumanHost::Get().PlayRandomSound(bank, volume, true); }

// Every renderer of a model gets `mat`: the head's and body's meshes, bone pieces included.
void Tint(ash::GameObject* model, const ash::MaterialPtr& mat) {
    // A missing material leaves the model as it looks now rather than stripping its renderers.
    if (!model || !mat) return;
    for (auto* r : model->GetComponentsInChildren<ash::MeshRenderer>()) r->material = mat;
    for (auto* r : model->GetComponentsInChildren<ash::BoneMeshRenderer>()) r->material = mat;
}

// A pickup copied from `tmpl` lying at (x, 0.5, z) under "Enviroment".
ash::GameObject* DropPickup(ash::GameObject* tmpl, const ash::Vector3& at) {
    // Null tells the caller that nothing was dropped. DeathAnimDone relies on it to leave the key
    // with the survivor, or to log a weapon that has no pickup.
    if (!tmpl) return nullptr;
    ash::GameObject* env = ash::GameObject::Find("Enviroment");
    ash::GameObject* p = ash::Instantiate(*tmpl, env ? env->transform() : nullptr);
    p->transform()->SetPosition({at.x, 0.5f, at.z});
    p->transform()->SetRotation(ash::Quaternion::identity());
    p->SetActive(true);
    return p;
}

}  // namespace

// An index outside the dead-skin list changes nothing, deadSkin included. With `body` false only
// the head is repainted, yet deadSkin still takes the new index.
void HumanScript::SetDeadSkin(int index, bool body) {
    const FightAssets& assets = FightRecord::Get().Assets();
    if (index < 0 || static_cast<size_t>(index) >= assets.deadCitizensMat.size()) return;
    const ash::MaterialPtr& mat = assets.deadCitizensMat[static_cast<size_t>(index)];
    Tint(headModel.Get(), mat);
    if (body) Tint(bodyModel.Get(), mat);
    deadSkin = index;
}

// The draw maps 0 to A, 1 to C and anything else to D. The choice matters later: BloodSplatter and
// BodyFallSound both test for the "Death D" state, which is spelled differently from the "death D"
// trigger set here.
void HumanScript::RandomDeath() {
    ash::Animator* a = anim.Get();
    if (!a) return;
    if (dynamic_cast<NPCScript*>(this)) a->SetBool("isPanicking", false);
    int pick = ash::Random::Range(0, 3);
    a->SetTrigger(pick == 0 ? "death A" : pick == 1 ? "death C" : "death D");
}

// Makes at most three splatters, 0.8 s apart. Each lives 2 s, so all three can be visible together
// between 1.6 s and 2 s. The counter rises even when the head or the template is missing, which is
// what guarantees that the loop ends.
ash::Routine HumanScript::BloodSplatter() {
    for (splattersMade = 0; splattersMade < 3;) {
        // Looked up again on every round, because the head or the template may have gone during
        // the wait.
        const FightAssets& assets = FightRecord::Get().Assets();
        ash::GameObject* head = headObj.Get();
        ash::GameObject* tmpl = assets.bloodSplatterParticle.Get();
        if (head && tmpl) {
            ash::GameObject* s = ash::Instantiate(*tmpl, head->transform()->position(), transform()->rotation());
            s->SetActive(true);
            ash::Destroy(s, 2.0f);
        }
        ++splattersMade;
        co_await ash::WaitForSeconds{0.8f};
        // A fall on the face hides the wound.
        if (InState(anim, "Death D")) co_return;
    }
}

// Started by BodyFallSound; the delay lets the body settle before the pool appears, and the head
// is read only after it.
ash::Routine HumanScript::BloodSpill() {
    co_await ash::WaitForSeconds{0.5f};
    FightRecord::Get().SpillBlood(headObj.Get(), true);
}

// Animation event. It only switches the torso's box on; DeathAnimDone later turns that same box
// into a trigger.
void HumanScript::EnableTorsoCollider() {
    if (auto* t = torso.Get())
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetEnabled(true);
}

// Animation event for the moment of impact. It also starts the blood pool, so a death clip without
// this event gets neither the sound nor the pool.
void HumanScript::BodyFallSound() {
    PlayRandomClip(InState(anim, "Death D") ? "bodyFallSoundsHeavy" : "bodyFallSounds", 1.0f);
    StartCoroutine(BloodSpill());
}

// Animation event that turns the fallen human into a body. The order is: lost menu and key, tags
// and collider, navigation, rising, then the dropped weapon and light. The flag tested here is set
// further down, and nothing in between waits, so the steps run once per human.
void HumanScript::DeathAnimDone() {
    if (readyToEat) return;  // the event fires once per death; a replayed clip changes nothing
    HumanHost& host = HumanHost::Get();
    FightRecord& record = FightRecord::Get();
    if (host.Player() == gameObject()) {
        record.OpenLostMenu();
        // With two survivors the other one still needs the key the fallen one carried.
        auto* p = dynamic_cast<PlayerScript*>(this);
        ash::GameObject* t = torso.Get();
        if (host.TwoPlayers() && p && p->haveKey && t) {
            host.PlaySound("UISounds", 4, 1.0f);
            ash::NavMeshHit hit;
            const auto& templates = host.Assets().pickUpObjTemplates;
            // The key is placed on walkable floor within 1 unit of the torso, not at the torso
            // itself, so that the other survivor can reach it.
            if (ash::NavMesh::SamplePosition(t->transform()->position(), hit, 1.0f, kWalkableArea) && !templates.empty()) {
                // The key leaves the survivor only once a pickup really exists, so a missing
                // template cannot make it vanish.
                if (DropPickup(templates[0].Get(), hit.position)) p->haveKey = false;
            } else {
                ash::Debug::Log(name() + ": no floor near the body for the key");
            }
        }
    } else if (host.TwoPlayers() && IsSurvivor()) {
        // Both survivors must get out: with one of them down the level is lost, steered or not.
        record.OpenLostMenu();
    }
    gameObject()->tag = "humanBody";
    if (auto* t = torso.Get()) {
        t->tag = "humanBody";
        t->layer = layers::HumanBody();
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetTrigger(true);
        if (auto* v = t->GetComponent<ash::NavMeshModifierVolume>()) v->SetEnabled(true);
    }
    // Comes after the modifier volume was switched on, so that a rebake takes the body into
    // account.
    record.CheckRebake();
    readyToEat = true;
    // A head shot leaves the body lying for good; a whole head rises.
    ash::GameObject* head = headObj.Get();
    // A missing head object counts as whole, so such a body rises too. Reanimation removes the
    // health bar when it ends; a body that stays down never gets there, so its bar is destroyed
    // here.
    if (!head || head->activeSelf()) StartCoroutine(Reanimation());
    else if (auto* bar = healthBar.Get()) ash::Destroy(bar);
    if (weapon != Weapon::Fist) {
        for (auto& w : weaponObjs)
            if (auto* g = w.Get()) g->SetActive(false);
        const auto& templates = host.Assets().pickUpObjTemplates;
        ash::GameObject* tmpl = nullptr;
        // The search starts at the wrench, past the key and the wear pickups, and matches by
        // object name. A weapon template must therefore be named exactly as ToName spells it, for
        // example "BaseballBat".
        for (size_t i = 16; i < templates.size() && !tmpl; ++i)
            if (ash::GameObject* c = templates[i].Get(); c && c->name == ToName(weapon)) tmpl = c;
        // The weapon lands under the hand only if walkable floor lies within 0.3 of it; otherwise
        // it lands at the body's own position.
        ash::Vector3 at = transform()->position();
        ash::NavMeshHit hit;
        if (ash::GameObject* hand = rightHand.Get();
            hand && ash::NavMesh::SamplePosition(hand->transform()->position(), hit, 0.3f, kWalkableArea))
            at = hand->transform()->position();
        if (ash::GameObject* drop = DropPickup(tmpl, at)) {
            if (auto* e = drop->GetComponent<EquipmentScript>()) {
                // The pickup keeps the rounds left in the gun: slot 0 holds the revolver's, slot 1
                // the shotgun's. A slot that does not exist counts as empty.
                if (weapon == Weapon::Revolver) e->bullets = bullets.size() > 0 ? bullets[0] : 0;
                if (weapon == Weapon::Shotgun) e->bullets = bullets.size() > 1 ? bullets[1] : 0;
            }
        } else {
            ash::Debug::Log(name() + ": no pickup for the dropped " + std::string(ToName(weapon)));
        }
    }
    // In the dark the carried light falls to the floor, switched on or not (a lighter goes out).
    ash::GameObject* light = lightSource.Get();
    if (ZombieWorld::Get().LightMode() != LightMode::lit && light && light->activeInHierarchy()) {
        light->transform()->SetParent(nullptr, true);
        // Gives the freed light a body to fall with, unless it already has one.
        if (!light->GetComponent<ash::Rigidbody>()) light->AddComponent<ash::Rigidbody>();
        if (light->name.find("Lighter") != std::string::npos)
            if (ash::Transform* l = light->transform()->Find("Light")) l->gameObject()->SetActive(false);
    }
}

// Runs for 20 s of uneaten time: the first dead skin comes after 8 s, the second after 16 s, and
// then the body is handed to a ReanimationScript. Time spent being eaten pushes all three back.
ash::Routine HumanScript::Reanimation() {
    if (auto* img = lifeFillImage.Get()) img->color = ash::Color(0.537f, 0.478f, 0.31f, 1.0f);
    reanimationTimer = 0.0f;
    fightFill = 0.0f;
    bool stage1 = false, stage2 = false;
    // Picks the set of dead skins: stages 1 and 2 use entries 1 and 2 on a lit level, 7 and 8
    // otherwise. It is read once, so both stages come from the same set.
    const int light = ZombieWorld::Get().LightMode() != LightMode::lit ? 6 : 0;
    while (true) {
        co_await ash::WaitForEndOfFrame{};
        if (reanimationTimer >= 1.0f) break;
        // A full bar takes 20 s; it stands still while a zombie eats the body.
        if (!isEaten) {
            reanimationTimer += ash::Time::deltaTime / 20.0f;
            fightFill = reanimationTimer;
            if (auto* img = lifeFillImage.Get()) img->fillAmount = fightFill;
        }
        // The bar stays over the body when the camera moves on.
        PlaceHealthBar();
        // A human already at bitten state 1 skips this stage and gets only the second; above 1,
        // both are skipped.
        if (!stage1 && fightFill > 0.4f && bittenState == 0) {
            stage1 = true;
            skinStage = 1;
            SetDeadSkin(light + 1, true);
        }
        if (!stage2 && fightFill > 0.8f && bittenState <= 1) {
            stage2 = true;
            skinStage = 2;
            SetDeadSkin(light + 2, true);
            // With two survivors a fallen one stops being steerable for good.
            if (HumanHost::Get().TwoPlayers() &&
                (name().find("Jason") != std::string::npos || name().find("Emily") != std::string::npos))
                if (auto* agent = GetComponent<ash::NavMeshAgent>()) ash::DestroyImmediate(agent);
        }
    }
    ash::Debug::Log(name() + " reanimated");
    if (auto* bar = healthBar.Get()) ash::Destroy(bar);
    FightRecord::Get().ResetInfoMenu(name());
    const FightAssets& assets = FightRecord::Get().Assets();
    ash::GameObject* tmpl = assets.reanimationTemplate.Get();
    ReanimationScript* r = nullptr;
    if (tmpl) {
        ash::GameObject* obj = ash::Instantiate(*tmpl, ash::Vector3::zero(), ash::Quaternion::identity());
        obj->SetActive(true);
        r = obj->GetComponent<ReanimationScript>();
        // A copy without the script is useless and would stay in the scene, so it is removed and
        // the case is treated like a missing template.
        if (!r) ash::Destroy(obj);
    }
    if (!r) {
        ash::Debug::Log(name() + ": no reanimation template with a ReanimationScript; the body stays a body");
        co_return;
    }
    // The script gets its settings before HumanToZombie starts the change.
    r->zombieTemplate = assets.zombieTemplate;
    r->lowPerformance = FightRecord::Get().LowPerformance();
    r->HumanToZombie(gameObject());
}

}  // namespace game
