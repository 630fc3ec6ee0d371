/*
 * Runs three things side by side from Start: handing the stick to Emily, watching for her to reach
 * Jason, and the officer's guard loop. Reaching Jason starts the dialogue, or loses the level if a
 * zombie is hunting. The dialogue and the skip button both end in SkipRoutine, which sets the
 * final places and returns control or leads to the second help panel. The guard loop does not
 * depend on the talk and follows the light, the fat zombie and Emily's position. The officer keeps
 * the same object when he turns, so the components on it tell whether he is a man or a zombie.
 */
#include "game/story/CutSceneScript90.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript90)

void CutSceneScript90::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript90>(t)
        .Field("Emily", &CutSceneScript90::Emily)
        .Field("Jason", &CutSceneScript90::Jason)
        .Field("SWAT", &CutSceneScript90::SWAT)
        .Field("SWATFlashlight", &CutSceneScript90::SWATFlashlight)
        .Field("waypointsT", &CutSceneScript90::waypointsT)
        .Field("fatZombie", &CutSceneScript90::fatZombie)
        .Field("lantern", &CutSceneScript90::lantern)
        .Field("DS", &CutSceneScript90::DS)
        .Field("infoFlashlight", &CutSceneScript90::infoFlashlight)
        .Field("EmilyWeapon", &CutSceneScript90::EmilyWeapon)
        .Field("dialogObj", &CutSceneScript90::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript90::skipCutSceneButton)
        .Field("helpMenu1", &CutSceneScript90::helpMenu1)
        .Field("helpMenu2", &CutSceneScript90::helpMenu2)
        .Field("turnOffHelpToggle", &CutSceneScript90::turnOffHelpToggle)
        .Event("SkipButton", &CutSceneScript90::SkipButton)
        .Event("CloseHelpButton1", &CutSceneScript90::CloseHelpButton1)
        .Event("CloseHelpButton2", &CutSceneScript90::CloseHelpButton2);
}

namespace {

using Obj = ash::Ref<ash::GameObject>;

ash::Vector3 At(const Obj& g) { return g ? g->transform()->position() : ash::Vector3::zero(); }

// Height is left out, so markers above the floor do not distort the radii: (0, 0, 0) and (3, 2, 4)
// are 5 apart.
float FlatDistance(ash::Vector3 a, ash::Vector3 b) {
    a.y = b.y = 0;
    return ash::Vector3::Distance(a, b);
}

// Gives null for a missing object, one without a ZombieScript and a dead zombie alike, so it can
// also be asked about the officer while he is still human.
ZombieScript* LivingZombie(const Obj& g) {
    auto* z = g ? g->GetComponent<ZombieScript>() : nullptr;
    return z && !z->isDead ? z : nullptr;
}

// Accepts null, so the result of LivingZombie can be passed straight in.
bool Hunting(const ZombieScript* z) {
    return z && (z->state == ZombieScript::State::chase || z->state == ZombieScript::State::checkPos);
}

// The officer is a man as long as his human component lives; bitten and risen, a zombie.
HumanScript* Officer(const Obj& swat) { return swat ? swat->GetComponent<HumanScript>() : nullptr; }

void SetColliders(const Obj& who, bool on) {
    auto* h = who ? who->GetComponent<HumanScript>() : nullptr;
    if (!h) return;
    if (auto* c = h->mainCollider.Get()) c->SetEnabled(on);
    if (ash::GameObject* t = h->torso.Get())
        if (auto* c = t->GetComponent<ash::Collider>()) c->SetEnabled(on);
}

void TurnNPC(const Obj& who, ash::Vector3 to) {
    if (auto* n = who ? who->GetComponent<NPCScript>() : nullptr) n->RotateTo(to);
}

void SetShown(ash::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

void CutSceneScript90::Awake() {
    m_ = story::FindManagers();
    // This level's help looks at "isHelpOff" alone: a restart shows it again unless turned off.
    helpOff_ = PrefKeys::isHelpOff.Get() == 1;
    // Set without looking at the old value, since nothing in this level is decided by it.
    PrefKeys::isCutSceneShowed.Set(1);
    if (helpOff_) {
        if (helpMenu1) ash::Destroy(helpMenu1.Get());
        if (helpMenu2) ash::Destroy(helpMenu2.Get());
    }
}

void CutSceneScript90::Start() {
    if (auto* h = Jason ? Jason->GetComponent<HumanScript>() : nullptr) {
        for (const Obj& w : h->weaponObjs) SetShown(w.Get(), false);
        if (auto* p = dynamic_cast<PlayerScript*>(h)) p->notControlled = true;
    }
    // Until she reaches him he is no one to tap and take over: his colliders come back after the talk.
    SetColliders(Jason, false);
    // With his colliders off, gravity would pull a dynamic body through the floor; a kinematic one
    // stays put. SkipRoutine undoes both.
    if (auto* rb = Jason ? Jason->GetComponent<ash::Rigidbody>() : nullptr) rb->SetKinematic(true);
    if (HumanScript* s = Officer(SWAT)) {
        s->attackPower = 1.0f;
        s->critChance = 0.0f;
        if (s->bullets.size() > 1) s->bullets[1] = 3;
    }
    StartCoroutine(GiveEmilyTheStick());
    StartCoroutine(EmilyWatchRoutine());
    StartCoroutine(SWATRoutine());
    if (!helpOff_ && helpMenu1) {
        story::PrepareHelp(m_);
        StartCoroutine(story::HelpRoutine(helpMenu1));
    }
}

// The game manager sets the two survivors up as the level's first frame ends: Emily takes the
// stick after that, or the set-up would hand it back to Jason.
ash::Routine CutSceneScript90::GiveEmilyTheStick() {
    co_await ash::NextFrame{};
    if (m_.GMH && Emily) m_.GMH->SwitchPlayers(Emily.Get(), false, false);
    // Set again after the switch, so that Jason is marked as not controlled whatever the switch
    // did to the flag.
    if (auto* p = Jason ? Jason->GetComponent<PlayerScript>() : nullptr) p->notControlled = true;
    // No voice for the switch, but the ring shows whom the stick now steers (2 s, as a tap's does).
    if (AssetsHolder* ah = m_.AH.Get(); ah && ah->ringParticle && Emily)
        ash::Destroy(ash::Instantiate(*ah->ringParticle, At(Emily) + ash::Vector3{0, 1, 0}, ah->ringParticle->transform()->rotation()),
                     2.0f);
    // The old mark is removed and its reference cleared; SkipRoutine puts a new one on Jason once
    // he is the one waiting.
    if (m_.GMS && m_.GMS->greenTarget) {
        ash::Destroy(m_.GMS->greenTarget.Get());
        m_.GMS->greenTarget = {};
    }
}

bool CutSceneScript90::Chased() const {
    if (Hunting(LivingZombie(fatZombie))) return true;
    // The officer counts as a pursuer once his HumanScript is gone and a living ZombieScript hunts
    // in its place.
    return !Officer(SWAT) && Hunting(LivingZombie(SWAT));
}

ash::Routine CutSceneScript90::EmilyWatchRoutine() {
    while (Emily && !waypointsT.empty() && FlatDistance(At(Emily), At(waypointsT[0])) > kMeetRadius) {
        co_await ash::NextFrame{};
    }
    // The loop above also ends when Emily is gone or there are no waypoints, and neither of these
    // means that she arrived.
    if (!Emily || waypointsT.empty()) co_return;
    ash::Debug::Log(std::string("level 90: Emily reached Jason") + (Chased() ? ", chased" : ""));
    story::FreezePlayer(m_);
    if (Chased()) {
        // He cannot run and she will not leave him: with a zombie on her heels it is over.
        if (AssetsHolder* ah = m_.AH.Get()) {
            SetShown(ah->attackButtonObj.Get(), false);
            SetShown(ah->noRunToggleObj.Get(), false);
        }
        SetShown(ash::GameObject::Find("Canvas/FixedJoystick"), false);
        SetShown(ash::GameObject::Find("Canvas/WeaponButton"), false);
        if (m_.GMH) m_.GMH->RestartMenuButton("lost");
        co_return;
    }
    // Faces waypoint 3, the place SkipRoutine later gives Jason, and turns while the dialogue is
    // already starting.
    StartCoroutine(story::TurnToRoutine(Emily, waypointsT.size() > 3 ? At(waypointsT[3]) : At(Jason)));
    // The handle covers the dialogue alone, so skipping does not touch the officer's loop.
    cor_ = StartCoroutine(DialogueRoutine());
}

ash::Routine CutSceneScript90::DialogueRoutine() {
    dialogObj = story::MakeDialogMenu(m_);
    // The menu exists from here on but its contents stay inactive while the screen fades.
    if (DialogScript* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    story::FreezePlayer(m_);
    AssetsHolder* ah = m_.AH.Get();
    if (ah) SetShown(ah->lightSourceToggleObj.Get(), false);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Offered after the first second of fading, when dialogObj exists and SkipRoutine has
    // something to close.
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    if (auto* h = Emily ? Emily->GetComponent<HumanScript>() : nullptr) {
        // Weapon values count from 1 and the model list from 0: value 1 is weaponObjs[0], and
        // value 0 gives -1, which means there is no model to hide.
        int w = static_cast<int>(h->weapon) - 1;
        if (w >= 0 && w < static_cast<int>(h->weaponObjs.size()) && h->weaponObjs[w]) {
            // Remembered so that SkipRoutine shows the very model that was hidden here.
            EmilyWeapon = h->weaponObjs[w];
            EmilyWeapon->SetActive(false);
        }
    }
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Kept in a member because SkipRoutine destroys it, whether the talk ran to its end or was
    // skipped.
    if (ah && ah->flashlightTemplate)
        infoFlashlight = ash::Instantiate(*ah->flashlightTemplate, {3.84f, 16.1f, -1.1f}, ash::Quaternion::Euler(71, 0, 0));
    co_await story::LineRoutine(dialogObj, Emily, "Dialog12/Emily1", 4.0f);
    // The panel is hidden for a pause between two lines and has to be shown again before the next
    // one.
    story::ShowDialogPanel(dialogObj, false);
    co_await ash::WaitForSeconds{1.5f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog12/Emily2", 3.5f);
    story::ShowDialogPanel(dialogObj, false);
    co_await ash::WaitForSeconds{2.5f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog12/Jason1", 8.0f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog12/Emily3", 9.0f);
    story::ShowDialogPanel(dialogObj, false);
    // Emily is about to jump to another place, so the screen is darkened first and given a second
    // to get there.
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // The lantern goes on and her own light off; SkipRoutine reverses both.
    SetShown(lantern.Get(), true);
    if (auto* h = Emily ? Emily->GetComponent<HumanScript>() : nullptr) SetShown(h->lightSource.Get(), false);
    story::PlaceAt(Emily, waypointsT.size() > 1 ? waypointsT[1] : Obj{}, 340.0f);
    if (auto* a = Emily ? Emily->GetComponent<ash::Animator>() : nullptr) a->SetTrigger("interact A");
    // Gives the animation a moment to begin before the picture returns.
    co_await ash::WaitForSeconds{0.1f};
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{3.0f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog12/Emily4", 11.5f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog12/Jason2", 7.5f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog12/Emily5", 8.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog12/Jason3", 7.0f);
    co_await SkipRoutine();
}

void CutSceneScript90::SkipButton() {
    // Also true once the dialogue has reached SkipRoutine by itself, so a late press cannot cut
    // the ending off before input or help is restored.
    if (skipping_) return;
    // Only the talk stops: the officer keeps his watch.
    if (cor_) StopCoroutine(cor_);
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript90::SkipRoutine() {
    // The steps below set fixed states instead of toggling, so they work from any point of the
    // talk. Skipped before the lantern was lit, for example, hiding it changes nothing.
    skipping_ = true;
    ash::Debug::Log("level 90: the talk is over");
    story::BeginSkip(skipCutSceneButton, dialogObj, {Emily, Jason});
    if (infoFlashlight) ash::Destroy(infoFlashlight.Get());
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Places, weapon and lights change after the one-second wait, so the jump is covered by the
    // fade.
    story::PlaceAt(Emily, waypointsT.size() > 2 ? waypointsT[2] : Obj{}, 308.0f);
    SetShown(EmilyWeapon.Get(), true);
    story::PlaceAt(Jason, waypointsT.size() > 3 ? waypointsT[3] : Obj{}, 128.0f);
    if (auto* a = Jason ? Jason->GetComponent<ash::Animator>() : nullptr) a->SetBool("isRunPanicking", false);
    // Colliders and dynamic physics come back together, after he has been moved: from now on he
    // can be bumped into and tapped.
    SetColliders(Jason, true);
    if (auto* rb = Jason ? Jason->GetComponent<ash::Rigidbody>() : nullptr) rb->SetKinematic(false);
    SetShown(lantern.Get(), false);
    if (auto* h = Emily ? Emily->GetComponent<HumanScript>() : nullptr) SetShown(h->lightSource.Get(), true);
    if (AssetsHolder* ah = m_.AH.Get()) SetShown(ah->lightSourceToggleObj.Get(), true);
    story::EndSkip(dialogObj);
    dialogObj = {};
    // Without a second panel nobody would press its close button, so input has to be given back
    // here. Otherwise it is left to the closing of the panel.
    if (helpOff_ || !helpMenu2) {
        if (m_.GMS) m_.GMS->disableInput = false;
    } else {
        story::PrepareHelp(m_);
        // The delay runs alongside the fade-in started at the end of this routine, so the picture
        // is coming back before the panel stops time.
        StartCoroutine(HelpAfter(helpMenu2, 1.1f));
    }
    // Jason is the one left behind from now on: the green mark shows where he waits.
    AssetsHolder* ah = m_.AH.Get();
    if (m_.GMS && ah && ah->greenTargetTemplate && Jason) {
        // Created under Jason's transform, so the mark moves with him.
        ash::GameObject* mark = ash::Instantiate(*ah->greenTargetTemplate, Jason->transform());
        mark->SetActive(true);
        m_.GMS->greenTarget = mark;
    }
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
}

// The panel reference is taken by value, so the coroutine holds its own copy across the wait.
ash::Routine CutSceneScript90::HelpAfter(Obj panel, float seconds) {
    co_await ash::WaitForSeconds{seconds};
    ash::Time::timeScale = 0.0f;
    SetShown(panel.Get(), true);
}

// The first panel is a reminder on the way to him; only the second asks to turn help off.
void CutSceneScript90::CloseHelpButton1() {
    if (helpMenu1) ash::Destroy(helpMenu1.Get());
    if (m_.GMH) m_.GMH->SetButtonsActive(true);
    if (m_.GMS) m_.GMS->disableInput = false;
    // Time must be set back to 1 by hand here, since this button does not go through
    // story::CloseHelp.
    ash::Time::timeScale = 1.0f;
}

void CutSceneScript90::CloseHelpButton2() { story::CloseHelp(m_, helpMenu2, turnOffHelpToggle); }

// Polls about every 0.1 s in a fixed order: his own death, the fat zombie, Emily, then the light.
// The first three end the loop for good, while a change of light only makes him react and carry
// on.
ash::Routine CutSceneScript90::SWATRoutine() {
    bool screamed = false;
    float timer = 0.0f;
    // The next turn is due after 2 to 3 s. The timer grows by 0.1 for each pass in the dark with
    // the flashlight on, not by measured time, so 2.5 takes about 25 passes.
    float nextTurn = 2.0f + ash::Random::Range(0.0f, 1.0f);
    SoundManager* sm = SoundManager::instance();
    auto toggleSound = [sm] {
        if (sm && !sm->toggleSounds.empty()) sm->PlaySingle(0.5f, sm->toggleSounds[0]);
    };
    auto point = [this](size_t i) { return i < waypointsT.size() ? At(waypointsT[i]) : At(SWAT); };
    while (SWAT) {
        // Fetched on each pass, because the component may have gone during the waits.
        HumanScript* officer = Officer(SWAT);
        if (!officer || officer->isDead) {
            co_await SWATRisesRoutine();
            co_return;
        }
        if (!screamed && fatZombie && LivingZombie(fatZombie) && FlatDistance(At(SWAT), At(fatZombie)) <= kFatRadius) {
            screamed = true;
            TurnNPC(SWAT, At(fatZombie));
            co_await ash::WaitForSeconds{0.8f};
            if (sm) sm->RandomizeSfx(0.6f, sm->manScreamSounds);
            // This routine does not turn him into a zombie itself; it waits for the ZombieScript
            // to appear on his object.
            co_await SWATRisesRoutine();
            co_return;
        }
        const LightMode lightMode = m_.GMS ? m_.GMS->lightMode : LightMode::lit;
        if (!shooting_ && Emily) {
            const DoorScript* door = DS ? DS->GetComponent<DoorScript>() : nullptr;
            // Emily is noticed in three ways: close to him in any light; near the door while his
            // sweep is at step 1, which faces waypoint 5; or when the light has just come back and
            // the door's whoTouched is her.
            const bool seen = FlatDistance(At(SWAT), At(Emily)) <= kShootRadius ||
                              (sweep_ == 1 && DS && FlatDistance(At(DS), At(Emily)) <= kDoorRadius) ||
                              (lightMode == LightMode::lightBackOn && door && door->whoTouched.Get() == Emily.Get());
            auto* h = Emily->GetComponent<HumanScript>();
            if (seen && h && !h->isDead) {
                shooting_ = true;
                co_await ShootEmily();
                co_return;
            }
        }
        const bool lightOn = SWATFlashlight && SWATFlashlight->activeSelf();
        if (lightMode == LightMode::dark && lightOn) {
            timer += 0.1f;
            if (timer > nextTurn) {
                timer = 0.0f;
                nextTurn = 2.0f + ash::Random::Range(0.0f, 1.0f);
                // The step cycles through 0, 1 and 2, so he faces waypoints 4, 5 and 6 in turn;
                // after 2 it returns to 0 and waypoint 4.
                sweep_ = (sweep_ + 1) % 3;
                TurnNPC(SWAT, point(4 + sweep_));
            }
        } else if (lightMode != LightMode::dark && lightOn) {
            // He reacts to the light a second late, and nothing else is checked during that
            // second. The continue then starts a fresh pass, because any of the earlier conditions
            // may have changed meanwhile.
            co_await ash::WaitForSeconds{1.0f};
            toggleSound();
            SetShown(SWATFlashlight.Get(), false);
            TurnNPC(SWAT, point(7));
            continue;
        } else if (lightMode == LightMode::dark && !lightOn && SWATFlashlight) {
            // The same delay as for switching off. Without a flashlight object neither branch
            // applies and he stays as he faces.
            co_await ash::WaitForSeconds{1.0f};
            toggleSound();
            SetShown(SWATFlashlight.Get(), true);
            continue;
        }
        co_await ash::WaitForSeconds{0.1f};
    }
}

ash::Routine CutSceneScript90::SWATRisesRoutine() {
    // Ends as well when the officer's object is destroyed, so the loop cannot wait forever on
    // something that is gone; the null test below then leaves.
    co_await ash::WaitUntil{[this] { return !SWAT || SWAT->GetComponent<ZombieScript>() != nullptr; }};
    co_await ash::WaitForSeconds{2.0f};
    ZombieScript* z = SWAT ? SWAT->GetComponent<ZombieScript>() : nullptr;
    if (!z) co_return;
    z->haveHelmet = true;
    z->health = 30;
    z->walkInDark = true;
    z->canSeeInDark = true;
    // His patrol is replaced by waypoints 4 and 8, skipping what the list lacks: with six
    // waypoints he gets 4 alone. With none, targetWP keeps its value.
    z->waypoints.clear();
    for (size_t i : {size_t{4}, size_t{8}})
        if (i < waypointsT.size()) z->waypoints.push_back(waypointsT[i]);
    if (!z->waypoints.empty()) z->targetWP = At(z->waypoints.front());
    // Called last, so that the new patrol starts with the route and senses set above.
    z->PatrolOrProwl();
}

ash::Routine CutSceneScript90::ShootEmily() {
    TurnNPC(SWAT, At(Emily));
    co_await ash::WaitForSeconds{0.3f};
    if (HumanScript* officer = Officer(SWAT)) {
        // An officer who dies within the 0.3 s of turning does not fire. Otherwise Emily dies 0.3
        // + 0.2 = 0.5 s after being noticed.
        if (officer->isDead) co_return;
        officer->MuzzleFlash(false, false);
    }
    if (SoundManager* sm = SoundManager::instance(); sm && sm->gunsSounds.size() > 2) sm->PlaySingle(1.0f, sm->gunsSounds[2]);
    co_await ash::WaitForSeconds{0.2f};
    KillEmily();
}

void CutSceneScript90::KillEmily() {
    auto* h = Emily ? Emily->GetComponent<HumanScript>() : nullptr;
    // She may have died of something else during the delay; the death is not played twice.
    if (!h || h->isDead) return;
    if (m_.GMS) {
        m_.GMS->disableInput = true;
        m_.GMS->playerIsDead = true;
    }
    // The stick may still be held down, so it is released in code along with disabling input.
    if (auto* j = ash::GameObject::Find("Canvas/FixedJoystick"))
        if (auto* stick = j->GetComponent<ash::FixedJoystick>()) stick->Release();
    if (m_.GMH) m_.GMH->SetButtonsActive(false);
    h->isDead = true;
    // The head is hidden in the same call that creates the burst, so the effect covers the change.
    SetShown(h->headObj.Get(), false);
    if (AssetsHolder* ah = m_.AH.Get(); ah && ah->headShotParticle) {
        ash::GameObject* burst = ash::Instantiate(*ah->headShotParticle, At(Emily), ash::Quaternion::identity());
        burst->SetActive(true);
        ash::Destroy(burst, 3.0f);
    }
    if (auto* a = Emily->GetComponent<ash::Animator>()) a->SetTrigger("death D");
    ash::Debug::Log("level 90: the officer shot Emily");
}

}  // namespace game
