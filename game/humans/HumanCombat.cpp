// The human's side of a fight: the draining bar, the attacks and how a blow lands.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"
#include "game/zombies/ZombieBodyEvents.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

void PlayRandom(std::string_view bank, float volume = 1.0f) { HumanHost::Get().PlayRandomSound(bank, volume); }

void SetTorsoCollider(ash::GameObject* torso, bool on) {
    if (!torso) return;
    if (auto* box = torso->GetComponent<ash::BoxCollider>()) box->SetEnabled(on);
}

// Dropping the height keeps distances and angles on the ground plane, so a difference in level
// never tilts the body.
ash::Vector3 Flat(ash::Vector3 v) { return {v.x, 0.0f, v.z}; }

// The throw-cola button takes no presses while the steered survivor is held; its count hides too.
void ColaButtonDuringFight(bool held, bool hasCola) {
    ash::GameObject* g = ash::GameObject::Find("Canvas/ThrowColaButton");
    if (!g) return;
    // A button that is already hidden is left alone when the fight starts.
    if (held && !g->activeInHierarchy()) return;
    // After the fight a survivor without cola gets no usable button back.
    if (!held && !hasCola) return;
    if (auto* b = g->GetComponent<ash::Button>()) b->interactable = !held;
    if (ash::Transform* v = g->transform()->Find("ColaValue")) v->gameObject()->SetActive(!held);
}

ash::Image* ImageAt(ash::GameObject* root, const char* child) {
    ash::Transform* t = root ? root->transform()->Find(child) : nullptr;
    return t ? t->gameObject()->GetComponent<ash::Image>() : nullptr;
}

// An effect template copied at `pos`, removed again after `life` seconds.
ash::GameObject* Effect(const ash::Ref<ash::GameObject>& tmpl, const ash::Vector3& pos, const ash::Quaternion& rot,
                        float life) {
    ash::GameObject* t = tmpl.Get();
    if (!t) return nullptr;
    ash::GameObject* e = ash::Instantiate(*t, pos, rot);
    // The copy is switched on explicitly, so a template that is kept inactive still shows its
    // effect.
    e->SetActive(true);
    ash::Destroy(e, life);
    return e;
}

}  // namespace

// Starts the fight with a full bar. The strength itself lives in `fightFill` and the bar only
// displays it, so the fight runs the same without a canvas or a template.
void HumanScript::InstantiateHealthbar() {
    fightFill = 1.0f;
    if (auto* old = healthBar.Get()) ash::Destroy(old);
    // The references are cleared before the new bar is built; if none can be built, `SetEmoji`
    // below finds no images and does not write to the old ones.
    healthBar = nullptr;
    lifeFillImage = nullptr;
    emojiImage = nullptr;
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    const FightAssets& assets = FightRecord::Get().Assets();
    if (ash::GameObject* tmpl = assets.healthBarTemplate.Get(); tmpl && canvas) {
        ash::GameObject* bar = ash::Instantiate(*tmpl, canvas->transform());
        bar->name = "HealthBar " + name();
        // Behind every control, so a fight never covers a button.
        bar->transform()->SetAsFirstSibling();
        bar->SetActive(true);
        healthBar = bar;
        lifeFillImage = ImageAt(bar, "GreenFill");
        emojiImage = ImageAt(bar, "Emoji");
        if (!lifeFillImage) ash::Debug::Log("fight bar template has no \"GreenFill\" image");
        // Placed at once, so the bar does not first appear where the template stood.
        PlaceHealthBar();
    }
    SetEmoji();
}

void HumanScript::PlaceHealthBar() {
    ash::GameObject* bar = healthBar.Get();
    ash::Camera* cam = ash::Camera::main();
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    auto* rt = bar ? bar->GetComponent<ash::RectTransform>() : nullptr;
    if (!rt || !cam || !canvas) return;
    // This size stands in until the canvas has a width of its own.
    ash::Vector2 size{1080, 1920};
    if (auto* crt = canvas->GetComponent<ash::RectTransform>(); crt && crt->rect().width > 0)
        size = {crt->rect().width, crt->rect().height};
    // The bar follows the torso when there is one, so it stays with the body's pose, not just with
    // the root position.
    ash::GameObject* over = torso.Get() ? torso.Get() : gameObject();
    ash::Vector3 p = HumanHost::Get().ScreenPos(over, 1.1f, *cam, size);
    rt->anchoredPosition = {p.x, p.y};
}

// Follows the person for 2 s of game time. If the bar is destroyed meanwhile, the remaining passes
// do nothing.
ash::Routine HumanScript::HealthBarMoveRoutine() {
    for (float t = 0.0f; t < 2.0f; t += ash::Time::deltaTime) {
        co_await ash::WaitForEndOfFrame{};
        PlaceHealthBar();
    }
}

void HumanScript::SetEmoji() {
    // The limits belong to the weaker face: 0.66 gives 1 and 0.33 gives 2, while 0.5 gives 1.
    emojiIndex = fightFill > 0.66f ? 0 : fightFill > 0.33f ? 1 : 2;
    if (auto* img = lifeFillImage.Get()) img->fillAmount = fightFill;
    if (auto* img = emojiImage.Get()) {
        const FightAssets& assets = FightRecord::Get().Assets();
        // A missing picture leaves the previous one in place.
        if (static_cast<size_t>(emojiIndex) < assets.emojiSprites.size() && assets.emojiSprites[emojiIndex])
            img->sprite = assets.emojiSprites[emojiIndex];
    }
}

// Runs once per grab. After the setup, each frame turns the person, moves the bar and drains it.
// The loop ends either when `ResolveHit` clears `attacked`, or when the bar is empty and the
// person faces the zombie closely enough for the bite.
ash::Routine HumanScript::FightingRoutine() {
    InstantiateHealthbar();
    HumanHost& host = HumanHost::Get();
    // Decided once at the grab; the arrow and control steps below rely on this answer until the
    // routine ends.
    const bool steered = host.Player() == gameObject();
    FightRecord& record = FightRecord::Get();
    ash::Ref<ash::GameObject> arrow;
    if (steered) {
        record.SetPlayerAttacked(true);
        // A grab cuts the exit sequence or the drink short: the controls come back for the fight
        // and the survivor drops whatever it was playing.
        if (host.UnlockingDoor() || host.DrinkingAlcohol()) {
            host.SetUnlockingDoor(false);
            host.SetDrinkingAlcohol(false);
            host.SetDisableInput(false);
            host.SetButtonsActive(true);
            if (ash::Animator* a = anim.Get()) a->Rebind();
        }
        ColaButtonDuringFight(true, false);
        arrow = record.AttackArrow();
        if (ash::GameObject* a = arrow.Get()) {
            a->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
            a->SetActive(true);
        }
    } else if (auto* p = dynamic_cast<PlayerScript*>(this)) {
        // The survivor nobody steers fights back on his own.
        p->StartCoroutine(p->PlayerDefenseRoutine());
    } else if (auto* npc = dynamic_cast<NPCScript*>(this)) {
        // The held person stops where it is: the run and the move order end here.
        if (ash::Animator* a = anim.Get()) a->SetBool("isRunPanicking", false);
        if (ash::NavMeshAgent* ag = npc->agent.Get()) ag->isStopped = true;
        if (npc->state == NPCScript::State::rotate || npc->state == NPCScript::State::moving)
            npc->state = NPCScript::State::idle;
        if (npc->isFighter) {
            npc->StartCoroutine(npc->StartDefenseRoutine());
        } else if (ash::Animator* a = anim.Get()) {
            a->SetBool("isWalking", false);
            a->SetBool("isRunning", false);
            a->SetBool("isPanicking", true);
        }
    }
    scale = 0.0f;
    growArrow = true;
    bool lost = false;
    while (attacked) {
        co_await ash::WaitForEndOfFrame{};
        // The fight can be won while this routine is suspended. Without the second test a finished
        // fight would still be drained for one more frame.
        if (!attacked) break;
        const float dt = ash::Time::deltaTime;
        if (steered) {
            // The arrow swings between about 0.3 and 1 at 5 units per second, roughly 0.14 s each
            // way. The limits are tested after the step, so the scale can pass them by one frame's
            // change.
            scale += growArrow ? dt * 5.0f : -dt * 5.0f;
            if (scale > 1.0f) growArrow = false;
            if (scale < 0.3f) growArrow = true;
            if (ash::GameObject* a = arrow.Get()) a->transform()->SetLocalScale({scale, scale, scale});
        }
        ash::GameObject* zombieObj = attacker.Get();
        // The attacker is looked up again each frame because it may vanish during the fight.
        // Without it the strength is 0, so the bar stops draining.
        ZombieScript* z = zombieObj ? zombieObj->GetComponent<ZombieScript>() : nullptr;
        ash::Transform& me = *transform();
        ash::Vector3 toZombie;
        if (zombieObj) {
            toZombie = Flat(zombieObj->transform()->position() - me.position());
            // A nearly zero vector has no direction to look along, so the person keeps the present
            // rotation.
            if (toZombie.magnitude() > 1e-4f) {
                // Turn at most 10 rad/s towards the attacker.
                me.SetRotation(ash::Quaternion::RotateTowards(me.rotation(), ash::Quaternion::LookRotation(toZombie),
                                                              dt * 10.0f * ash::Mathf::Rad2Deg));
            }
        }
        PlaceHealthBar();
        if (!lost) {
            // A zombie of strength 1 empties a full bar in 3 s times the protection.
            float strength = z ? z->attackStrength : 0.0f;
            // The floor of 0.01 avoids a division by zero; at strength 1 it lets a full bar last
            // only 0.03 s.
            float prot = protection > 0.0f ? protection : 0.01f;
            // With a frame of 0.03 s, strength 2 and protection 1, the bar loses 0.02. At that
            // strength a full bar lasts 1.5 s.
            fightFill += (dt / -3.0f) * strength / prot;
            if (fightFill < 0.0f) fightFill = 0.0f;
            SetEmoji();
            if (fightFill <= 0.0f) {
                // From here on the draining and the loss steps are skipped, but the loop goes on
                // turning the body until the bite.
                lost = true;
                if (steered) {
                    host.SetDisableInput(true);
                    host.ReleaseStick();
                    host.SetButtonsActive(false);
                    if (ash::GameObject* a = arrow.Get()) a->SetActive(false);
                    record.SetPlayerAttacked(false);
                }
                if (host.TwoPlayers() && IsSurvivor()) host.SurvivorLost();
                // Set before the bite, so that an attack still waiting in `AttackRoutine` sees it
                // and ends without landing a blow.
                isDead = true;
                if (auto* npc = dynamic_cast<NPCScript*>(this)) {
                    if (ash::NavMeshAgent* ag = npc->agent.Get()) ag->SetEnabled(false);
                    npc->SetEnabled(false);
                }
            }
        }
        if (lost) {
            // A vanished or overlapping zombie counts as already faced, so the routine cannot wait
            // forever for an angle.
            float angle = zombieObj && toZombie.magnitude() > 1e-4f
                              ? ash::Vector3::Angle(Flat(me.forward()), toZombie)
                              : 0.0f;
            // The bite waits until the body is within 1 degree of the zombie. At 10 rad/s even a
            // half turn takes only about a third of a second.
            if (angle <= 1.0f) {
                if (z) z->BiteHuman(gameObject());
                StartCoroutine(BloodSplatter());
                co_return;
            }
        }
    }
}

void HumanScript::MuzzleFlash(bool revolver, bool silenced) {
    // The gun model is taken from `weaponObjs`, entry 3 for the revolver and 4 for the shotgun. A
    // list that is too short gives no gun and therefore no flash.
    const size_t slot = revolver ? 3 : 4;
    ash::GameObject* gun = slot < weaponObjs.size() ? weaponObjs[slot].Get() : nullptr;
    ash::Transform* muzzle = gun ? gun->transform()->Find("Muzzle") : nullptr;
    // A gun model without a muzzle point flashes at its own origin.
    ash::Transform* at = muzzle ? muzzle : gun ? gun->transform() : nullptr;
    if (!at) return;
    const FightAssets& assets = FightRecord::Get().Assets();
    // An index beyond the list yields an empty reference, which `Effect` answers with null, so a
    // missing effect is simply left out.
    auto entry = [&](size_t i) { return i < assets.gunshotParticles.size() ? assets.gunshotParticles[i] : ash::Ref<ash::GameObject>{}; };
    if (ash::GameObject* flash = Effect(entry(revolver ? 0 : 1), at->position(), at->rotation(), 0.5f); flash && silenced)
        flash->transform()->SetLocalScale(flash->transform()->localScale() * 0.5f);
    // The light is skipped only when low performance is on and the light mode is 0; any other
    // light mode shows it regardless of the setting.
    if (!FightRecord::Get().LowPerformance() || ZombieWorld::Get().LightMode() != 0) {
        if (ash::GameObject* light = Effect(entry(3), at->position(), at->rotation(), 0.08f); light && silenced)
            if (auto* l = light->GetComponentInChildren<ash::Light>()) l->intensity /= 3.0f;
    }
}

// Takes down what `FightingRoutine` put up. `ResolveHit` clears `attacked` before calling this,
// which is what lets that routine leave its loop.
void HumanScript::EndFight() {
    if (auto* bar = healthBar.Get()) ash::Destroy(bar);
    healthBar = nullptr;
    StopAllAttackAnims();
    if (HumanHost::Get().Player() == gameObject()) {
        FightRecord& record = FightRecord::Get();
        if (ash::GameObject* a = record.AttackArrow()) a->SetActive(false);
        record.SetPlayerAttacked(false);
        auto* p = dynamic_cast<PlayerScript*>(this);
        ColaButtonDuringFight(false, p && p->cola > 0);
    }
}

// Plays one attack from trigger to blow. A gun spends its bullet, makes its noise and flashes as
// soon as the recoil starts, while the effect on the zombie waits until `animHit` is filled from
// outside this routine. A shot is therefore paid for and heard even if the fight ends before it
// lands.
ash::Routine HumanScript::AttackRoutine() {
    ash::Animator* a = anim.Get();
    if (a) {
        a->SetBool("isWalking", false);
        a->SetBool("isRunning", false);
    }
    // Reset for each attack, so an empty gun last time does not turn this blow into a weapon
    // change.
    haveAmmo = true;
    const bool revolver = weaponType == "pistol";
    const bool shotgun = weaponType == "primary";
    if (revolver || shotgun) {
        if (a) {
            a->SetBool(revolver ? "isPistol" : "isPrimary", true);
            a->SetTrigger(revolver ? "pistol" : "primary");
            // Wait for the recoil to start; a controller without that transition shoots at once
            // after at most a second, so the routine never hangs.
            const char* transition = revolver ? "Pistol -> Pistol Attack" : "Primary -> Primary Attack";
            float waited = 0.0f;
            while (waited < 1.0f && !a->GetAnimatorTransitionInfo(0).IsName(transition)) {
                co_await ash::NextFrame{};
                waited += ash::Time::deltaTime;
                // The animator is fetched again after each wait, since it may have gone in the
                // meantime.
                a = anim.Get();
                if (!a) break;
            }
        }
        // Someone who died while waiting for the recoil fires no shot and spends no bullet.
        if (isDead) co_return;
        // This reference is used only up to the decrement below, with no wait in between, so
        // nothing can change the list under it.
        int& ammo = bullets[revolver ? 0 : 1];
        HumanHost& host = HumanHost::Get();
        if (ammo < 1) {
            host.PlaySound("gunsSounds", revolver ? 1 : 3, 1.0f);
            haveAmmo = false;
        } else {
            bool silenced = false;
            if (auto* p = dynamic_cast<PlayerScript*>(this))
                silenced = revolver ? p->haveMagnumSilencer : p->haveShotgunSilencer;
            // In this bank the revolver uses entry 0 for a shot, 1 for empty and 4 when silenced;
            // the shotgun uses 2, 3 and 5.
            host.PlaySound("gunsSounds", revolver ? (silenced ? 4 : 0) : (silenced ? 5 : 2), 1.0f);
            // A silencer cuts the loudness to about a third: 4 becomes 1.33 and 5 becomes 1.66.
            float loudness = revolver ? (silenced ? 1.33f : 4.0f) : (silenced ? 1.66f : 5.0f);
            ZombieWorld::Get().AddGunshotNoiseToList(gameObject(), loudness);
            MuzzleFlash(revolver, silenced);
            ammo -= 1;
            if (host.Player() == gameObject()) FightRecord::Get().ShowBullets(ammo);
        }
    } else {
        const bool melee = weaponType == "melee";
        if (a) {
            a->SetBool(melee ? "isMelee" : "isFighting", true);
            a->SetTrigger(ash::Random::Range(0, 2) == 0 ? (melee ? "melee A" : "fight A")
                                                       : (melee ? "melee B" : "fight B"));
        }
        SetTorsoCollider(torso.Get(), false);
    }
    while (animHit.empty()) co_await ash::NextFrame{};
    // The person may have died during the swing; such a blow has no effect.
    if (isDead) co_return;
    ResolveHit();
    // Cleared only after `ResolveHit`, which hands the value on to the zombie's reactions. Left
    // filled, it would make the next attack land without waiting for its animation.
    animHit.clear();
}

// Settles a blow in a fixed order: an empty gun leads to a weapon change, then one roll decides on
// a head shot, a second on a knockdown, and what remains is plain damage. Only the head shot and
// the knockdown end the fight.
void HumanScript::ResolveHit() {
    // The fight may have ended between the trigger and the hit.
    if (!attacked) return;
    HumanHost& host = HumanHost::Get();
    if (!haveAmmo) {
        if (host.Player() == gameObject()) {
            if (auto* p = dynamic_cast<PlayerScript*>(this)) p->ChangeWeaponPlayer();
            else ChangeWeaponNPC();
        } else if (ash::Random::value() > 0.3f) {
            // A person nobody steers changes weapon after about 70 % of empty shots and otherwise
            // keeps the empty gun for the next attack.
            ChangeWeaponNPC();
        }
        return;
    }
    ash::GameObject* zombieObj = attacker.Get();
    ZombieScript* z = zombieObj ? zombieObj->GetComponent<ZombieScript>() : nullptr;
    if (!z) return;
    const bool hand = weaponType == "fight" || weaponType == "melee";
    float r = ash::Random::value();
    if (r <= critChance) {
        // A helmet turns about half of the critical hits into ricochets: a `critChance` of 0.2
        // leaves about 0.1 for kills. A ricochet uses up the blow, with no knockdown roll and no
        // gain on the bar.
        if (z->haveHelmet && ash::Random::value() < 0.5f) {
            if (weaponType == "melee") host.PlaySound("rikoshetSounds", 0, 1.0f);
            else host.PlaySound("rikoshetSounds", ash::Random::Range(1, 4), 1.0f);
            if (ash::GameObject* head = z->headObj.Get()) {
                ash::Transform& ht = *head->transform();
                // The sparks start off the head bone along its own axes, about 0.37 up and 0.56 to
                // its left, so they follow the tilt of the head.
                ash::Vector3 at = ht.position() + ht.up() / 2.7f - ht.right() / 1.8f;
                const FightAssets& assets = FightRecord::Get().Assets();
                if (assets.gunshotParticles.size() > 2)
                    Effect(assets.gunshotParticles[2], at, ash::Quaternion::identity(), 2.0f);
            }
            return;
        }
        PlayRandom("headShotSounds");
        ZombieScript::StartHeadShot(*this, *z, animHit);
        if (IsSurvivor()) {
            FightRecord& rec = FightRecord::Get();
            rec.AddKill(KillScore(z->zombieName));
            if (rec.SignedIn()) {
                if (rec.ZombiesKilled() == 0) rec.ReportAchievement("achievement_first_zombie_kill");
                // The kill was booked above, so it is part of the sum: 25 saved kills and 5 in
                // this level make 30.
                if (rec.ZombiesKilled() + rec.KillsToAdd() == 30) rec.ReportAchievement("achievement_butcher");
            }
        }
        attacked = false;
        EndFight();
        return;
    }
    // Health of zero or less counts as 1, which keeps both divisions below valid.
    int health = z->health > 0 ? z->health : 1;
    float r2 = ash::Random::value();
    // An `attackPower` of 25 against health 100 knocks down about one time in four; power equal to
    // the health or above it always does.
    if (r2 <= attackPower / static_cast<float>(health)) {
        if (hand) host.PlaySound("punchKnockdownSound", 0, 0.7f);
        ZombieScript::StartKnockDown(*this, *z, animHit);
        attacked = false;
        EndFight();
        return;
    }
    if (hand) PlayRandom("punchSounds");
    // Tested before the gain below, so a person whose bar is at 0.3 or less wins strength back but
    // does not stagger the zombie.
    if (fightFill > 0.3f)
        if (auto* za = z->anim.Get()) {
            ZombieBodyEvents::EnsureOn(zombieObj);  // its "DamageAnimDone" takes hold again
            za->SetTrigger("damage");
        }
    // The knockdown chance is also the gain: 25 against 100 lifts a bar of 0.5 to 0.75, and one of
    // 0.9 stops at 1.
    fightFill = std::min(1.0f, fightFill + attackPower / static_cast<float>(health));
    SetEmoji();
}

}  // namespace game
