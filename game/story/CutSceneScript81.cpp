/*
 * Plays a standoff of talk, three shots and two dashes for cover, then leaves a watch running that
 * kills the player past a line. Start dresses Jason from the save, blocks input and runs
 * StoryRoutine. Its end and the skip button both lead to SkipRoutine, which puts the characters at
 * their final places from whatever point the scene had reached. From there EmilyWatchRoutine and
 * JasonFallsRoutine run on their own. Input comes back at once when help is off; otherwise the
 * help panel follows Jason's fall.
 */
#include "game/story/CutSceneScript81.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/persistence/SaveClass.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript81)

void CutSceneScript81::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript81>(t)
        .Field("Jason", &CutSceneScript81::Jason)
        .Field("SWAT", &CutSceneScript81::SWAT)
        .Field("fakeSWAT", &CutSceneScript81::fakeSWAT)
        .Field("waypointsT", &CutSceneScript81::waypointsT)
        .Field("skipCutSceneButton", &CutSceneScript81::skipCutSceneButton)
        .Field("helpMenu", &CutSceneScript81::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript81::turnOffHelpToggle)
        .Event("SkipButton", &CutSceneScript81::SkipButton)
        .Event("CloseHelpButton", &CutSceneScript81::CloseHelpButton);
}

namespace {

// A missing object gives the world origin, which is a real place on the map, so callers with a
// better fallback test the reference or the list size first.
ash::Vector3 At(const ash::Ref<ash::GameObject>& g) { return g ? g->transform()->position() : ash::Vector3::zero(); }

ash::Animator* AnimOf(const ash::Ref<ash::GameObject>& g) { return g ? g->GetComponent<ash::Animator>() : nullptr; }

// Switches the main collider and the torso box together; an object without a HumanScript is left
// alone.
void SetColliders(const ash::Ref<ash::GameObject>& g, bool on) {
    auto* h = g ? g->GetComponent<HumanScript>() : nullptr;
    if (!h) return;
    if (auto* c = h->mainCollider.Get()) c->SetEnabled(on);
    if (ash::GameObject* t = h->torso.Get())
        if (auto* box = t->GetComponent<ash::BoxCollider>()) box->SetEnabled(on);
}

void Place(ash::GameObject* who, ash::Vector3 at, float yaw) {
    if (!who) return;
    // The height of the waypoint is ignored and y becomes 0, so a marker floating above the floor
    // still puts the character on it.
    who->transform()->SetPosition({at.x, 0.0f, at.z});
    who->transform()->SetRotation(ash::Quaternion::Euler(0, yaw, 0));
    // Speed left over from before the move would otherwise carry the body away from its new place.
    if (auto* rb = who->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
}

// An effect made from a template, left for `seconds`.
void Effect(const std::vector<ash::Ref<ash::GameObject>>& templates, size_t i, ash::Vector3 at, float seconds) {
    // An index past the end or an empty entry simply makes no effect, so a short template list
    // does not stop the scene.
    ash::GameObject* tmpl = i < templates.size() ? templates[i].Get() : nullptr;
    if (!tmpl) return;
    ash::GameObject* e = ash::Instantiate(*tmpl, at, ash::Quaternion::identity());
    e->SetActive(true);
    ash::Destroy(e, seconds);
}

}  // namespace

void CutSceneScript81::Awake() { m_ = story::FindManagers(); }

void CutSceneScript81::Start() {
    // Has to come before the loop below and before StoryRoutine, which both use fakeSWAT. When the
    // fallback applies, the loop sets the same animator twice, which changes nothing.
    if (!fakeSWAT) fakeSWAT = SWAT;
    DressJason();
    for (const Obj& o : {SWAT, fakeSWAT})
        if (ash::Animator* a = AnimOf(o)) a->SetBool("isPrimary", true);
    if (auto* p = story::Player(m_) ? story::Player(m_)->GetComponent<HumanScript>() : nullptr) p->ChangeAnimations();
    if (m_.GMS) m_.GMS->disableInput = true;
    cor = StartCoroutine(StoryRoutine());
}

// Jason wears what he wore when the game was last saved.
void CutSceneScript81::DressJason() {
    auto* h = Jason ? Jason->GetComponent<HumanScript>() : nullptr;
    std::optional<SaveClass> save = m_.GMS ? m_.GMS->SaveGameFile() : std::nullopt;
    // Without a save, Jason keeps the look he has in the scene.
    if (!h || !save) return;
    // A record's lists and their entries may each be missing.
    auto at = [](const auto& list, size_t i) -> std::string {
        // Checks the list, the index and the entry in that order before reading. Index 2 in a list
        // of two entries gives an empty string instead of a read past the end.
        return list && i < list->size() && (*list)[i] ? *(*list)[i] : std::string();
    };
    // Each slot is parsed by itself: one that does not parse leaves that field as it was and does
    // not stop the others.
    if (auto v = ParseHead(at(save->JasonWear, 0))) h->head = *v;
    if (auto v = ParseClothes(at(save->JasonWear, 1))) h->clothes = *v;
    if (auto v = ParseShoes(at(save->JasonWear, 2))) h->shoes = *v;
    if (auto v = ParseWeapon(at(save->currentWeapon, 0))) h->weapon = *v;
    // The refresh comes after all four fields are written, so models, stats and weapon are not
    // built from a mix of old and saved values.
    PlayerScript::ShowHeadModel(*h, PlayerScript::Personage::Jason);
    PlayerScript::ShowBodyModel(*h);
    h->SetStats();
    h->ChangeWeaponNPC();
}

ash::Routine CutSceneScript81::StoryRoutine() {
    co_await story::OpenStartDialogueRoutine(m_, &dialogObj, skipCutSceneButton);
    co_await story::LineRoutine(dialogObj, fakeSWAT, "Dialog11/SWAT1", 6.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog11/Jason1", 6.5f);
    co_await story::LineRoutine(dialogObj, fakeSWAT, "Dialog11/SWAT2", 10.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog11/Jason2", 3.5f);
    co_await story::LineRoutine(dialogObj, fakeSWAT, "Dialog11/SWAT3", 6.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog11/Jason3", 1.7f);
    story::StopTalking(Jason);
    co_await ash::WaitForSeconds{0.2f};
    // A missing waypoint falls back to the officer's own position.
    auto aim = [this](size_t i) { return i < waypointsT.size() ? At(waypointsT[i]) : At(SWAT); };
    auto* officer = SWAT ? SWAT->GetComponent<NPCScript>() : nullptr;
    // Shots are started, not awaited, so their own delays overlap the turns and runs here. Each
    // turn after a shot already faces the next target: he fires at 2 and turns to 3, fires at 3
    // and turns to 4, fires at 4 and turns back to 2.
    StartCoroutine(ShotRoutine(aim(2), true));
    if (officer) officer->RotateTo(aim(3));
    co_await ash::WaitForSeconds{0.3f};
    if (auto* j = Jason ? Jason->GetComponent<NPCScript>() : nullptr) j->NPCMoveTo(aim(0), "isRunning");
    // Runs as a separate coroutine, so stopping cor does not stop it; the handle is kept for
    // SkipRoutine to do that.
    run_ = StartCoroutine(RunPlayerRoutine(aim(1)));
    co_await ash::WaitForSeconds{1.0f};
    StartCoroutine(ShotRoutine(aim(3), true));
    // Looked up again after the wait, because a pointer taken before it may no longer be valid.
    if ((officer = SWAT ? SWAT->GetComponent<NPCScript>() : nullptr)) officer->RotateTo(aim(4));
    co_await ash::WaitForSeconds{1.0f};
    StartCoroutine(ShotRoutine(aim(4), true));
    if ((officer = SWAT ? SWAT->GetComponent<NPCScript>() : nullptr)) officer->RotateTo(aim(2));
    co_await ash::WaitForSeconds{1.0f};
    co_await SkipRoutine();
}

// The officer's shotgun: the bang, the muzzle flash and light, and where it hits, sparks and a whine.
ash::Routine CutSceneScript81::ShotRoutine(ash::Vector3 target, bool ricochet) {
    HumanHost& host = HumanHost::Get();
    host.PlaySound("gunsSounds", 2, 1.0f);
    // The conditional makes a copy of the list, and the reference keeps that copy alive in the
    // coroutine frame. The effects after the waits can still use it if the assets holder has gone
    // by then.
    const auto& fx = m_.AH ? m_.AH->gunshotParticles : std::vector<Obj>{};
    auto* officer = SWAT ? SWAT->GetComponent<HumanScript>() : nullptr;
    ash::GameObject* gun = officer && officer->weaponObjs.size() > 4 ? officer->weaponObjs[4].Get() : nullptr;
    ash::Transform* muzzle = gun ? gun->transform()->Find("Muzzle") : nullptr;
    // Without a muzzle the flash is put 1.3 above the officer's position: standing at (2, 0, 5)
    // gives (2, 1.3, 5).
    const ash::Vector3 flash = muzzle ? muzzle->position() : At(SWAT) + ash::Vector3(0, 1.3f, 0);
    Effect(fx, 1, flash, 0.5f);
    Effect(fx, 3, flash, 0.08f);
    // The target is not read before this point, so a caller that wants no ricochet can pass an
    // empty vector.
    if (!ricochet) co_return;
    co_await ash::WaitForSeconds{0.2f};
    Effect(fx, 2, target, 2.0f);
    co_await ash::WaitForSeconds{0.1f};
    host.PlaySound("rikoshetSounds", ash::Random::Range(1, 4), 1.0f);
}

// Emily dashes for cover on her own feet; the stick is not hers yet.
ash::Routine CutSceneScript81::RunPlayerRoutine(ash::Vector3 to) {
    ash::GameObject* p = story::Player(m_);
    if (!p) co_return;
    Obj player = p;
    if (ash::Animator* a = AnimOf(player)) a->SetBool("isRunning", true);
    // The reference is tested again each frame, since the player may be destroyed between two
    // steps.
    while (player) {
        ash::Vector3 at = player->transform()->position();
        ash::Vector3 d{to.x - at.x, 0, to.z - at.z};
        float left = d.magnitude();
        // Ends the run close to the goal and also keeps left from being zero in the division
        // below.
        if (left < 0.05f) break;
        // The step is capped at the distance left, so a slow frame cannot overshoot. At 2.5 m/s a
        // 0.1 s frame would cover 0.25; with 0.2 left the step is 0.2 and she lands on the spot.
        float step = std::min(left, kRunSpeed * ash::Time::deltaTime);
        player->transform()->SetRotation(ash::Quaternion::LookRotation(d));
        player->transform()->SetPosition(at + d * (step / left));
        co_await ash::NextFrame{};
    }
    if (ash::Animator* a = AnimOf(player)) a->SetBool("isRunning", false);
}

void CutSceneScript81::SkipButton() {
    // Set as well when the scene ends by itself, so a press during the closing fade cannot stop
    // cor inside SkipRoutine and leave input blocked.
    if (skipping_) return;
    if (cor) StopCoroutine(cor);
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript81::SkipRoutine() {
    skipping_ = true;
    // A run still going would pull the player off the place set below.
    if (run_) StopCoroutine(run_);
    story::BeginSkip(skipCutSceneButton, dialogObj, {Jason, fakeSWAT});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    ash::GameObject* p = story::Player(m_);
    if (auto* ps = p ? p->GetComponent<PlayerScript>() : nullptr) {
        // RunPlayerRoutine clears this flag at its end, which it does not reach when it is stopped
        // early.
        if (ps->anim) ps->anim->SetBool("isRunning", false);
        ps->SetStats();
        ps->WeaponButtonSetup();
    }
    if (Jason) {
        // Stopped before he is placed, or the agent could go on walking him towards its old
        // destination.
        if (auto* j = Jason->GetComponent<NPCScript>(); j && j->agent) j->agent->isStopped = true;
        if (ash::Animator* a = AnimOf(Jason)) a->SetBool("isRunning", false);
        Place(Jason.Get(), waypointsT.size() > 0 ? At(waypointsT[0]) : At(Jason), 155.0f);
        SetColliders(Jason, false);
    }
    Place(p, waypointsT.size() > 1 ? At(waypointsT[1]) : (p ? p->transform()->position() : ash::Vector3::zero()), -14.6f);
    // Started after Place, so the watch measures z from her final position and not from somewhere
    // along the run.
    StartCoroutine(EmilyWatchRoutine());
    story::EndSkip(dialogObj);
    dialogObj = {};
    // With help still on, input stays disabled here and the buttons are hidden until the panel is
    // dealt with.
    const bool helpOff = PrefKeys::isHelpOff.Get() == 1;
    if (helpOff) {
        if (m_.GMS) m_.GMS->disableInput = false;
    } else if (m_.GMH) {
        m_.GMH->SetButtonsActive(false);
    }
    StartCoroutine(JasonFallsRoutine(!helpOff));
    if (m_.GMH) m_.GMH->SceneFadeOut(false, 2.0f);
    if (helpOff && helpMenu) ash::Destroy(helpMenu.Get());
}

// Jason, hit, goes down in front of her; on the first read the help then tells her she is alone.
// He falls whether or not the help is read: the floor must look the same either way.
ash::Routine CutSceneScript81::JasonFallsRoutine(bool withHelp) {
    co_await ash::WaitForSeconds{1.0f};
    if (ash::Animator* a = AnimOf(Jason)) a->SetTrigger("death C old");
    co_await ash::WaitForSeconds{1.5f};
    HumanHost::Get().PlayRandomSound("bodyFallSounds", 1.0f);
    co_await ash::WaitForSeconds{1.0f};
    if (!withHelp) co_return;
    // Time is stopped after the last wait, 1 + 1.5 + 1 = 3.5 s after this routine began, so the
    // fall has played out before the panel opens.
    ash::Time::timeScale = 0.0f;
    if (helpMenu) helpMenu->SetActive(true);
}

void CutSceneScript81::CloseHelpButton() {
    // The officer's watch on Emily goes on after the panel: the component stays.
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
}

ash::Routine CutSceneScript81::EmilyWatchRoutine() {
    // Also waits while there is no player. The comparison is strict: z of exactly 4.7 does not
    // trigger the shot, 4.71 does.
    co_await ash::WaitUntil{[this] {
        ash::GameObject* p = story::Player(m_);
        return p && p->transform()->position().z > kFireLineZ;
    }};
    if (auto* officer = SWAT ? SWAT->GetComponent<NPCScript>() : nullptr; officer && waypointsT.size() > 4)
        officer->RotateTo(At(waypointsT[4]));
    co_await ash::WaitForSeconds{0.4f};
    // From here her position is not checked again, so stepping back does not save her. Death
    // follows 0.4 + 0.2 = 0.6 s after the line was crossed.
    StartCoroutine(ShotRoutine({}, false));
    co_await ash::WaitForSeconds{0.2f};
    KillPlayer();
}

void CutSceneScript81::KillPlayer() {
    ash::GameObject* p = story::Player(m_);
    auto* ps = p ? p->GetComponent<PlayerScript>() : nullptr;
    // A player who died of something else during the delay is not killed a second time.
    if (!ps || ps->isDead) return;
    if (m_.GMS) m_.GMS->disableInput = true;
    // A finger may still be holding the stick, so it is let go in code as well as input being
    // disabled.
    if (auto* j = ash::GameObject::Find("Canvas/FixedJoystick"))
        if (auto* stick = j->GetComponent<ash::FixedJoystick>()) stick->Release();
    if (m_.GMH) m_.GMH->SetButtonsActive(false);
    ps->isDead = true;
    if (ash::GameObject* head = ps->headObj.Get()) head->SetActive(false);
    if (ash::GameObject* tmpl = m_.AH ? m_.AH->headShotParticle.Get() : nullptr) {
        ash::GameObject* e = ash::Instantiate(*tmpl, p->transform()->position() + ash::Vector3(0, 1.6f, 0),
                                              ash::Quaternion::identity());
        e->SetActive(true);
        ash::Destroy(e, 3.0f);
    }
    if (ps->anim) ps->anim->SetTrigger("death D");
}

}  // namespace game
