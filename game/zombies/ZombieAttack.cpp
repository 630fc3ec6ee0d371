// The end of a fight from the zombie's side: the bite of a lost human, knock-downs and head shots.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundManager.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/Pickups.h"
#include "game/zombies/ZombieBodyEvents.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

const ash::Color kPopupRed{1.0f, 0.236f, 0.222f, 1.0f};
constexpr int kWalkableArea = 1;

// A body lying without its main collider would drop through the floor: it is held still until it
// stands again (the zombie's own bodies are dynamic while they walk).
void HoldBody(ash::GameObject* g, bool lying) {
    if (auto* rb = g ? g->GetComponent<ash::Rigidbody>() : nullptr) rb->SetKinematic(lying);
}

// The lying body is taken into the navigation mesh (or let out again when it stands).
void BodyInNavMesh(ZombieScript& z, bool lying) {
    if (auto* t = z.torso.Get())
        if (auto* v = t->GetComponent<ash::NavMeshModifierVolume>()) v->SetEnabled(lying);
    // Asked for after the volume is switched, so that the rebuild finds the body in its new state.
    FightRecord::Get().CheckRebake();
}

// The getting up begins: a fall on the face gets up facing back the way the zombie came, and
// the torso is solid again.
void WakeUp(ZombieScript& z) {
    if (auto* a = z.anim.Get()) {
        a->SetTrigger("wakeUp");
        // This relies on the animator still reporting the lying pose just after the trigger was
        // set.
        if (a->GetCurrentAnimatorStateInfo(0).IsName("Death D")) {
            ash::Transform& t = *z.transform();
            t.SetForward(t.forward() * -1.0f);
        }
    }
    // Takes back the trigger setting that DeathAnimDone gave the torso when the body came to rest.
    if (auto* torso = z.torso.Get())
        if (auto* box = torso->GetComponent<ash::BoxCollider>()) box->SetTrigger(false);
}

// On its feet: its body, its place on the navigation mesh and its cone are back.
void StandUp(ZombieScript& z) {
    // The collider returns before the body is let go; a dynamic body without it would drop through
    // the floor.
    if (auto* c = z.mainCollider.Get()) c->SetEnabled(true);
    HoldBody(z.gameObject(), false);
    BodyInNavMesh(z, false);
    if (auto* v = z.viewMeshFilter.Get()) v->SetActive(true);
    z.knockdown = false;
}

}  // namespace

void ZombieScript::BiteHuman(ash::GameObject* human) {
    HumanScript* h = human ? human->GetComponent<HumanScript>() : nullptr;
    if (!h) return;
    // Under the human: the bite ends with the person, whatever becomes of this zombie.
    h->StartCoroutine(ZombieBiteRoutine(ash::Ref<ZombieScript>(this), human));
}

// Runs on the human, so the zombie can vanish during either wait. Both pointers are looked up
// again after the first wait instead of being carried across it, and a missing zombie does not
// stop the victim's death.
ash::Routine ZombieScript::ZombieBiteRoutine(ash::Ref<ZombieScript> zombie, Obj target) {
    ZombieScript* z = zombie.Get();
    HumanScript* h = target ? target->GetComponent<HumanScript>() : nullptr;
    if (!z || !h) co_return;
    // The main collider goes off and the body is held in the same step, for the reason given at
    // HoldBody; the torso box is switched on in its place.
    if (auto* c = h->mainCollider.Get()) c->SetEnabled(false);
    HoldBody(h->gameObject(), true);
    if (auto* t = h->torso.Get())
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetEnabled(true);
    if (auto* a = z->anim.Get()) a->SetTrigger("bite");
    h->StopAllAttackAnims();
    ZombieWorld::Get().RandomizeSfx(0.5f, "zombieBiteSounds");
    co_await ash::WaitForSeconds{1.2f};
    z = zombie.Get();
    h = target ? target->GetComponent<HumanScript>() : nullptr;
    if (!h) co_return;
    // The bitten face: a turning person keeps the colour it had, a healthy one goes pale.
    int skin = h->bittenState == 1 ? 1 : h->bittenState != 0 ? 2 : ZombieWorld::Get().LightMode() != 0 ? 6 : 0;
    // skin is 1 for bittenState 1 and 2 for any other non-zero state. A state of 0 gives 6 when
    // the light mode is not 0, so an unbitten victim in the dark (mode 1) gets 6, and 0 otherwise.
    h->SetDeadSkin(skin, false);
    if (z) {
        z->EnterIdle("bit its victim");
        z->attackTarget = nullptr;
        z->lastKnownTargetPos = {};
    }
    h->emojiIndex = 3;
    if (auto* img = h->emojiImage.Get()) {
        img->transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
        const FightAssets& assets = FightRecord::Get().Assets();
        if (assets.emojiSprites.size() > 3 && assets.emojiSprites[3]) img->sprite = assets.emojiSprites[3];
    }
    h->RandomDeath();
    h->StartCoroutine(h->HealthBarMoveRoutine());
    h->attacked = false;
    co_await ash::WaitForSeconds{3.5f};
    // Sends the zombie off only if it is still idle after the bite; one that was knocked down or
    // took up something else meanwhile is left to that.
    if ((z = zombie.Get()) && !z->knockdown && z->state == State::idle) z->PatrolOrProwl();
}

void ZombieScript::DamageAnimDone() {
    // Both tests matter: a zombie that was knocked down or has left the attack must not be pulled
    // back into the holding pose.
    if (!knockdown && state == State::attack)
        if (auto* a = anim.Get()) a->SetTrigger("hold");
}

void ZombieScript::BodyFallSound() {
    ash::Animator* a = anim.Get();
    const bool heavy = a && a->GetCurrentAnimatorStateInfo(0).IsName("Death D");
    ZombieWorld::Get().RandomizeSfx(1.0f, heavy ? "bodyFallSoundsHeavy" : "bodyFallSounds");
    // A zombie that is merely knocked down makes the sound but spills no blood.
    if (isDead) StartCoroutine(BloodSpill());
}

ash::Routine ZombieScript::BloodSpill() {
    co_await ash::WaitForSeconds{0.5f};
    FightRecord::Get().SpillBlood(headObj.Get(), false);
}

// HeadShotRoutine starts this on the dead zombie and switches that component off 3 s later, so the
// 2 s wait here has to stay the shorter one.
ash::Routine ZombieScript::CoinZombieRoutine(ash::Ref<ZombieScript> zombie, int amount) {
    co_await ash::WaitForSeconds{2.0f};
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    HumanHost& host = HumanHost::Get();
    host.PlaySound("UISounds", 4, 1.0f);
    ash::GameObject* head = z->headObj.Get();
    // The head was deactivated by the head shot, but its transform still gives the place; a zombie
    // without a head object uses its own position.
    ash::Vector3 from = head ? head->transform()->position() : z->transform()->position();
    ash::NavMeshHit hit;
    // The floor must be found within 1 m and have a finite x, or the coins are logged as lost.
    if (!ash::NavMesh::SamplePosition(from, hit, 1.0f, kWalkableArea) || !std::isfinite(hit.position.x)) {
        ash::Debug::Log(z->name() + ": no floor near the head, " + std::to_string(amount) + " coins lost");
        co_return;
    }
    const auto& templates = host.Assets().pickUpObjTemplates;
    // Index 24 needs a list of at least 25 templates; a shorter one ends in the logged loss below.
    ash::GameObject* tmpl = templates.size() > 24 ? templates[24].Get() : nullptr;
    if (!tmpl) {
        ash::Debug::Log("no coin pickup template; " + std::to_string(amount) + " coins lost");
        co_return;
    }
    ash::GameObject* env = ash::GameObject::Find("Enviroment");
    ash::GameObject* coin = ash::Instantiate(*tmpl, env ? env->transform() : nullptr);
    coin->transform()->SetPosition({hit.position.x, 0.5f, hit.position.z});
    coin->transform()->SetRotation(ash::Quaternion::identity());
    // For a coin pickup the bullets field carries the number of coins.
    if (auto* e = coin->GetComponent<EquipmentScript>()) e->bullets = amount;
    // Activated last, so the pickup already has its place and amount when it comes alive.
    coin->SetActive(true);
}

void ZombieScript::WalkSound(const std::string& foot) { PlayFootstep(foot, false); }

void ZombieScript::RunSound(const std::string& foot) { PlayFootstep(foot, true); }

// Picks one clip for a step and returns its index, even when there is no sound manager or the bank
// is too short to play it.
int ZombieScript::PlayFootstep(const std::string& foot, bool running) {
    const bool right = foot == "right";
    const bool booted = right ? haveRightBoot : haveLeftBoot;
    // Even clips belong to the right foot and odd ones to the left: with a draw of 0 or 1, right
    // gets 0 or 2 and left gets 1 or 3.
    const int clip = (right ? 0 : 1) + 2 * ash::Random::Range(0, 2);
    // Half volume is for a booted foot at a walk; bare feet and running steps play in full.
    const float volume = running || !booted ? 1.0f : 0.5f;
    SoundManager* sm = SoundManager::instance();
    if (!sm) return clip;
    const SoundManager::Clips& bank = running ? (booted ? sm->Z_RunBootsSounds : sm->Z_RunBareSounds)
                                              : (booted ? sm->Z_WalkBootsSounds : sm->Z_WalkBareSounds);
    if (static_cast<size_t>(clip) < bank.size()) sm->RandomizeSfx(volume, {bank[static_cast<size_t>(clip)]});
    return clip;
}

void ZombieScript::RandomDeath(const std::string& hand) {
    auto* a = anim.Get();
    if (!a) return;
    // "death D", the fall that WakeUp turns around, can be drawn here only for the left hand; any
    // other value of hand draws from A, B and C.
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

// The runner should not be the zombie itself: the routine calls StopAllCoroutines on the zombie
// partway, and a run hosted there would be among those stopped.
void ZombieScript::StartHeadShot(ash::Component& runner, ZombieScript& zombie, const std::string& hand) {
    runner.StartCoroutine(HeadShotRoutine(ash::Ref<ZombieScript>(zombie), hand));
}

// Timeline from the blow: the fall starts at 0.2 s, the getting up at 3.7 s, and the zombie is on
// its feet at 6.4 s. The zombie is looked up again after each wait, and hand is taken by value
// because the caller's string may be gone by the time it is used.
ash::Routine ZombieScript::KnockedDownRoutine(ash::Ref<ZombieScript> zombie, std::string hand) {
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    // Set before the first wait, so DamageAnimDone and the end of a running bite leave the zombie
    // alone while it is down.
    z->knockdown = true;
    z->StopAgent(true);
    z->EnterIdle("knocked down");
    z->StopAllMovingAnims();
    z->lastKnownTargetPos = {};
    z->isCheckPos = false;
    ZombieBodyEvents::EnsureOn(z->gameObject());
    {
        HumanHost& host = HumanHost::Get();
        host.TextPopup(1, z->gameObject(), host.Txt("Speech/Knockdown"), kPopupRed);
    }
    co_await ash::WaitForSeconds{0.2f};
    if (!(z = zombie.Get())) co_return;
    ZombieWorld::Get().RandomizeSfx(0.7f, "zombieHurtSounds");
    if (auto* v = z->viewMeshFilter.Get()) v->SetActive(false);
    z->attackTarget = nullptr;
    z->RandomDeath(hand);
    if (auto* c = z->mainCollider.Get()) c->SetEnabled(false);
    HoldBody(z->gameObject(), true);
    co_await ash::WaitForSeconds{3.5f};
    if (!(z = zombie.Get())) co_return;
    ZombieWorld::Get().RandomizeSfx(0.2f, "zombieHearSounds");
    WakeUp(*z);
    co_await ash::WaitForSeconds{2.7f};
    if (!(z = zombie.Get())) co_return;
    StandUp(*z);
    z->StartCoroutine(z->LookAroundRoutine());
}

ash::Routine ZombieScript::HeadShotRoutine(ash::Ref<ZombieScript> zombie, std::string hand) {
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    z->knockdown = true;
    // Set before the fall is started, because BodyFallSound and DeathAnimDone read it to tell a
    // corpse from a zombie that will get up.
    z->isDead = true;
    if (auto* ag = z->agent.Get()) ag->SetEnabled(false);
    auto& list = ZombieWorld::Get().ZombieList();
    // Leaving the list at once also takes the zombie out of the count that ReanimationRoutine
    // passes to RisesIdle.
    std::erase_if(list, [&](const Obj& o) { return o.Get() == z->gameObject(); });
    ZombieBodyEvents::EnsureOn(z->gameObject());
    {
        HumanHost& host = HumanHost::Get();
        host.TextPopup(2, z->gameObject(), host.Txt("Speech/Headshot"), kPopupRed);
    }
    if (auto* h = z->headObj.Get()) h->SetActive(false);
    if (ash::GameObject* burst = FightRecord::Get().Assets().headShotParticle.Get()) {
        ash::Transform& t = *z->transform();
        ash::GameObject* e = ash::Instantiate(*burst, t.position() + ash::Vector3(0, 0.95f, 0), t.rotation());
        e->SetActive(true);
        ash::Destroy(e, 3.0f);
    }
    co_await ash::WaitForSeconds{0.2f};
    if (!(z = zombie.Get())) co_return;
    z->RandomDeath(hand);
    if (auto* c = z->mainCollider.Get()) c->SetEnabled(false);
    HoldBody(z->gameObject(), true);
    // Ends whatever the zombie was still running. This must come before the coin routine is
    // started on it, or the coins would be stopped as well.
    z->StopAllCoroutines();
    if (int coins = FightRecord::Get().CoinsCarried(z->gameObject()); coins > 0)
        z->StartCoroutine(CoinZombieRoutine(zombie, coins));
    co_await ash::WaitForSeconds{3.0f};
    if (!(z = zombie.Get())) co_return;
    // About 3.2 s after the shot the animator and this component are switched off; the object
    // itself stays in the scene as a body.
    if (auto* a = z->anim.Get()) a->SetEnabled(false);
    z->SetEnabled(false);
}

}  // namespace game

namespace game {

// Decides whether a risen zombie stands still. With light on, 4 zombies rise idle only under
// lowPerformance, while 6 do so either way; in light mode 1 one that does not walk in the dark is
// idle at any count.
bool ZombieScript::RisesIdle(int lightMode, bool walkInDark, bool lowPerformance, size_t zombies) {
    if (lightMode == 1 && !walkInDark) return true;
    if (lowPerformance && zombies > 3) return true;
    return zombies > 5;
}

// Gets a body up again: the rise starts after 0.2 s and it stands at 4 s, by the same two steps as
// after a knock-down.
ash::Routine ZombieScript::ReanimationRoutine(ash::Ref<ZombieScript> zombie, bool lowPerformance) {
    co_await ash::WaitForSeconds{0.2f};
    ZombieScript* z = zombie.Get();
    if (!z) co_return;
    WakeUp(*z);
    co_await ash::WaitForSeconds{3.8f};
    if (!(z = zombie.Get())) co_return;
    StandUp(*z);
    // HeadShotRoutine disables the agent where a knock-down only stops it, so it has to be enabled
    // again here, once the body is standing.
    if (auto* ag = z->agent.Get()) ag->SetEnabled(true);
    ZombieWorld& w = ZombieWorld::Get();
    // Settled before the look-around starts, from the light and the number of zombies at this
    // moment rather than at the start of the rise.
    z->stayIdle = RisesIdle(w.LightMode(), z->walkInDark, lowPerformance, w.ZombieList().size());
    z->StartCoroutine(z->LookAroundRoutine());
}

void ZombieScript::DeathAnimDone() {
    if (isDead) {
        // The new tag takes the corpse out of tests for "zombie", such as the one in
        // ZombieDetectorScript.
        gameObject()->tag = "zombieBody";
        if (auto* t = torso.Get()) t->tag = "zombieBody";
    }
    // Done for a knocked-down zombie as well as a dead one: the lying torso no longer blocks, and
    // WakeUp makes it solid again.
    if (auto* t = torso.Get())
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetTrigger(true);
    // StandUp is the counterpart that lets the body out of the navigation mesh again.
    BodyInNavMesh(*this, true);
}

}  // namespace game
