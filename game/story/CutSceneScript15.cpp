/*
 * Sends the visitor running in panic and, on a first showing, plays one line of thought in slow
 * motion. Awake reads the shown flag before Start sets it, so Start decides by the earlier value.
 * ThoughtRoutine ends by awaiting SkipRoutine and SkipButton cuts straight to it, so both ways out
 * share one clean-up.
 */
#include "game/story/CutSceneScript15.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript15)

void CutSceneScript15::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript15>(t)
        .Field("visitor", &CutSceneScript15::visitor)
        .Field("skipCutSceneButton", &CutSceneScript15::skipCutSceneButton)
        .Event("SkipButton", &CutSceneScript15::SkipButton);
}

void CutSceneScript15::Awake() {
    m_ = story::FindManagers();
    isCutSceneShowed = PrefKeys::isCutSceneShowed.Get() == 1;
}

void CutSceneScript15::Start() {
    // Comes before the early return, so the visitor runs on repeat attempts too.
    if (auto* npc = visitor ? visitor->GetComponent<NPCScript>() : nullptr) npc->PanicRun();
    if (isCutSceneShowed) {
        if (skipCutSceneButton) ash::Destroy(skipCutSceneButton.Get());
        ash::Destroy(gameObject());
        return;
    }
    PrefKeys::isCutSceneShowed.Set(1);
    if (m_.GMS) m_.GMS->disableInput = true;
    StartCoroutine(ThoughtRoutine());
}

// The waits are in game time: at a hundredth of the pace 0.01 s is one real second.
ash::Routine CutSceneScript15::ThoughtRoutine() {
    // The stick has set itself up after its first frame.
    co_await ash::NextFrame{};
    dialogObj = story::MakeDialogMenu(m_);
    if (DialogScript* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    co_await ash::WaitForSeconds{0.5f};
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    ash::Time::timeScale = kSlowMotion;
    co_await ash::WaitForSeconds{0.01f};
    story::ShowDialogPanel(dialogObj, true);
    Obj player = story::Player(m_);
    co_await story::LineRoutine(dialogObj, player, "Dialog3/Jason1", 0.002f);
    story::StopTalking(player);
    // Still at kSlowMotion: 0.1 s of game time at 0.01 of the pace is ten real seconds.
    co_await ash::WaitForSeconds{0.1f};
    co_await SkipRoutine();
}

void CutSceneScript15::SkipButton() {
    // SkipRoutine also sets this flag when the thought ends by itself, so a late press cannot stop
    // the closing fade halfway and start it again.
    if (skipping_) return;
    // Without this the thought would run on beside the skip and reach SkipRoutine a second time.
    StopAllCoroutines();
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript15::SkipRoutine() {
    skipping_ = true;
    // The time scale is global and outlives this object, so it goes back to full pace before the
    // object is destroyed.
    ash::Time::timeScale = 1.0f;
    story::BeginSkip(skipCutSceneButton, dialogObj, {story::Player(m_)});
    co_await story::SkipFadeOutRoutine(m_);
    co_await story::SkipCloseRoutine(m_, dialogObj);
    dialogObj = {};
    ash::Destroy(gameObject());
}

}  // namespace game
