/*
 * Runs the level's two monologues and makes zombies lose interest in the player. Start plays the
 * first monologue unless the saved flag is set, while Update watches for zombies that target him
 * and gives each a GiveUpRoutine. The first give-up to finish its pause leads to the second
 * monologue, which sets the flag. Both monologues end in SkipRoutine, as does the skip button, and
 * that routine gives the controls back. The handle cor holds the monologue in progress, and
 * skipping_ keeps two endings from overlapping.
 */
#include "game/story/CutSceneScript39.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/FixedJoystick.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/StoryPanic.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript39)

void CutSceneScript39::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript39>(t)
        .Field("visitor", &CutSceneScript39::visitor)
        .Field("zombies", &CutSceneScript39::zombies)
        .Field("dialogObj", &CutSceneScript39::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript39::skipCutSceneButton)
        .Field("joystick", &CutSceneScript39::joystick)
        .Event("SkipButton", &CutSceneScript39::SkipButton);
}

namespace {
// Holds the one live instance: Awake claims it and OnDestroy releases it.
ash::Ref<CutSceneScript39>& Instance() {
    static ash::Ref<CutSceneScript39> live;
    return live;
}
}  // namespace

CutSceneScript39* CutSceneScript39::instance() { return Instance().Get(); }

void CutSceneScript39::Awake() {
    if (Instance() && Instance().Get() != this) {
        // Start, Update and SkipButton test this flag and return, so a second copy stays inert.
        duplicate_ = true;
        ash::Debug::Log("CutSceneScript39: another instance runs this level; this one does nothing");
        return;
    }
    Instance() = this;
    m_ = story::FindManagers();
    // The flag is set by the second thought, not here: a restart before it repeats the first.
    isCutSceneShowed = PrefKeys::isCutSceneShowed.Get() == 1;
}

void CutSceneScript39::OnDestroy() {
    // Only the owner clears the reference; otherwise a duplicate being destroyed would unregister
    // the live instance.
    if (Instance().Get() == this) Instance().Reset();
}

void CutSceneScript39::Start() {
    if (duplicate_) return;
    // One flag per zombie under the same index. It must be sized before Update reads it, and
    // zombies must not grow afterwards.
    watched_.assign(zombies.size(), false);
    if (auto* h = story::Player(m_) ? story::Player(m_)->GetComponent<HumanScript>() : nullptr) h->shoeNoise = 0.0f;
    StartCoroutine(story::PanicRunAll({visitor}));
    // On later attempts input stays enabled and no monologue plays, but the zombies still give up.
    if (isCutSceneShowed) return;
    if (m_.GMS) m_.GMS->disableInput = true;
    cor = StartCoroutine(FirstMonologue());
}

void CutSceneScript39::Update() {
    if (duplicate_) return;
    ash::GameObject* player = story::Player(m_);
    if (!player) return;
    for (size_t i = 0; i < zombies.size(); ++i) {
        ZombieScript* z = zombies[i] ? zombies[i]->GetComponent<ZombieScript>() : nullptr;
        // Each zombie is handled once. Without the flag a new GiveUpRoutine would start every
        // frame while it kept its target.
        if (!z || watched_[i] || z->targetToChase.Get() != player) continue;
        watched_[i] = true;
        // No zombie sees him from now on: they look for what is tagged "human".
        if (auto* h = player->GetComponent<HumanScript>())
            if (ash::CapsuleCollider* c = h->mainCollider.Get()) {
                c->gameObject()->tag = "Untagged";
                c->gameObject()->layer = 0;
            }
        StartCoroutine(GiveUpRoutine(zombies[i]));
    }
    BumpIntoDoors();
}

ash::Routine CutSceneScript39::GiveUpRoutine(Obj zombie) {
    co_await ash::WaitForSeconds{1.0f};
    // The zombie may have died or been destroyed during the second's pause; then the reset is
    // skipped, but the second monologue can still follow.
    if (ZombieScript* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr; z && !z->isDead) {
        // Its own coroutines stop first, so that none of them works against the reset that
        // follows.
        z->StopAllCoroutines();
        z->ForgetTarget();
        z->memoryOftargetToChase = 0;
        z->state = ZombieScript::State::idle;
        z->StopAllMovingAnims();
        z->StopAgent(true);
        z->PatrolOrProwl();
        SoundManager* sm = SoundManager::instance();
        if (ash::AudioSource* src = z->eatAudioSource.Get(); src && sm && !sm->disappointmentSounds.empty()) {
            int pick = ash::Random::Range(0, static_cast<int>(sm->disappointmentSounds.size()));
            src->PlayOneShot(sm->disappointmentSounds[static_cast<size_t>(pick)], sm->masterSoundVolume);
        }
    }
    // Several zombies may give up in turn. The first sets secondDone_ before it waits, so those
    // after it leave here and the monologue starts once.
    if (isCutSceneShowed || secondDone_) co_return;
    secondDone_ = true;
    // Not over the first thought: it ends before the second one's 3 s start.
    co_await ash::WaitUntil{[this] { return ash::Time::timeScale == 1.0f && !skipping_ && !(m_.GMS && m_.GMS->disableInput); }};
    co_await ash::WaitForSeconds{3.0f};
    // Runs as a coroutine of its own, with cor now pointing to it, so that SkipButton stops this
    // monologue.
    cor = StartCoroutine(SecondMonologue());
}

// The survivor's collider no longer says "human", so a locked door does not notice him by itself:
// the bump is seen here, by his distance to each locked leaf.
void CutSceneScript39::BumpIntoDoors() {
    ash::GameObject* player = story::Player(m_);
    ash::GameObject* doors = ash::GameObject::Find("Enviroment/Doors");
    if (!player || !doors) return;
    ash::Vector3 p = player->transform()->position();
    for (DoorScript* d : doors->GetComponentsInChildren<DoorScript>()) {
        // Setting doorTouched below keeps a door from being triggered again on the next frame;
        // doors with no lock strength left are passed over.
        if (d->doorTouched || d->lockStrength <= 0.0f) continue;
        ash::Vector3 at = d->transform()->position();
        // Levelling the heights makes this a horizontal distance.
        at.y = p.y;
        if (ash::Vector3::Distance(at, p) > kBumpDistance) continue;
        d->doorTouched = true;
        d->whoTouched = player;
        // Started on the door, so the routine belongs to the door and not to this object.
        d->StartCoroutine(d->DoorOpenedRoutine());
    }
}

ash::Routine CutSceneScript39::FirstMonologue() {
    // The stick has set itself up after its first frame.
    co_await ash::NextFrame{};
    // Kept for the second monologue, since SkipRoutine hides the panel without destroying it.
    if (!dialogObj) dialogObj = story::MakeDialogMenu(m_);
    if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    co_await ash::WaitForSeconds{0.5f};
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    // The waits below count scaled time. Normal speed returns only in SkipRoutine, and
    // GiveUpRoutine holds the second monologue back until then.
    ash::Time::timeScale = kSlowMotion;
    co_await ash::WaitForSeconds{0.1f};  // one real second
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, story::Player(m_), "Dialog5/Bill1", 0.02f);
    co_await ash::WaitForSeconds{1.1f};  // eleven real seconds
    // Awaited inside cor, yet the button cannot cut it short: skipping_ is already true and
    // SkipButton returns.
    co_await SkipRoutine();
}

ash::Routine CutSceneScript39::SecondMonologue() {
    // Set before the first word, so a skip or a restart partway through still counts as shown.
    PrefKeys::isCutSceneShowed.Set(1);
    isCutSceneShowed = true;
    story::FreezePlayer(m_);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (!dialogObj) dialogObj = story::MakeDialogMenu(m_);
    if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    skipping_ = false;
    if (!skipCutSceneButton) skipCutSceneButton = ash::GameObject::Find("Canvas/SkipButton");
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    co_await ash::WaitForSeconds{1.0f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, story::Player(m_), "Dialog5/Bill2", 8.0f);
    co_await ash::WaitForSeconds{1.1f};
    co_await SkipRoutine();
}

void CutSceneScript39::SkipButton() {
    if (duplicate_ || skipping_) return;
    // Only the thought stops: the zombies' give-ups go on.
    StopCoroutine(cor);
    StartCoroutine(SkipRoutine());
}

// The ending shared by both monologues, whether played out or skipped. Dialog objects and the
// stick are restored between the two fades, and input returns only after the second.
ash::Routine CutSceneScript39::SkipRoutine() {
    skipping_ = true;
    story::StopTalking(story::Player(m_));
    // Must come before the waits below: at a scale of 0.1 each one-second wait would last ten real
    // seconds.
    ash::Time::timeScale = 1.0f;
    if (skipCutSceneButton) skipCutSceneButton->SetActive(false);
    story::ShowDialogPanel(dialogObj, false);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(true);
    if (auto* j = joystick ? joystick->GetComponent<ash::FixedJoystick>() : nullptr) j->Release();
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (m_.GMS) m_.GMS->disableInput = false;
    // Cleared last, so the button stays blocked and the second monologue held back until the
    // controls are returned.
    skipping_ = false;
}

}  // namespace game
