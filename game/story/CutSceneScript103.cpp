/*
 * Plays the talk between the two survivors once, then opens the help panel. Awake decides whether
 * this is a first run and removes the panel and this object if not; Start locks the input and
 * launches DialogueRoutine. The talk's natural end and the skip button both lead into SkipRoutine,
 * so there is one way out of the scene, and CloseHelpButton finishes it.
 */
#include "game/story/CutSceneScript103.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManagerScript.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript103)

void CutSceneScript103::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript103>(t)
        .Field("Jason", &CutSceneScript103::Jason)
        .Field("Emily", &CutSceneScript103::Emily)
        .Field("dialogObj", &CutSceneScript103::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript103::skipCutSceneButton)
        .Field("fjScript", &CutSceneScript103::fjScript)
        .Field("helpMenu", &CutSceneScript103::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript103::turnOffHelpToggle)
        .Event("SkipButton", &CutSceneScript103::SkipButton)
        .Event("CloseHelpButton", &CutSceneScript103::CloseHelpButton);
}

void CutSceneScript103::Awake() {
    m_ = story::FindManagers();
    isCutSceneShowed = story::DecideFirstRun(false).isCutSceneShowed;
    // A restart: the talk was heard and the help read.
    if (isCutSceneShowed) {
        if (helpMenu) ash::Destroy(helpMenu.Get());
        ash::Destroy(gameObject());
    }
}

void CutSceneScript103::Start() {
    // Awake has already asked for this object's destruction on a restart; returning here keeps the
    // input from being locked with no talk to unlock it.
    if (isCutSceneShowed) return;
    if (m_.GMS) m_.GMS->disableInput = true;
    StartCoroutine(DialogueRoutine());
}

ash::Routine CutSceneScript103::DialogueRoutine() {
    // The stick has set itself up after its first frame.
    co_await ash::NextFrame{};
    story::FreezePlayer(m_);
    dialogObj = story::MakeDialogMenu(m_);
    // The dialog is built with its panel hidden; ShowDialogPanel brings it up about a second and a
    // half later, just before the first line.
    if (DialogScript* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    co_await ash::WaitForSeconds{0.5f};
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    co_await ash::WaitForSeconds{1.0f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog14/Emily1", 4.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog14/Jason1", 9.0f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog14/Emily2", 12.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog14/Jason2", 6.5f);
    story::StopTalking(Jason);
    co_await ash::WaitForSeconds{0.8f};
    co_await SkipRoutine();
}

void CutSceneScript103::SkipButton() {
    // A second press would reach StopAllCoroutines and kill the SkipRoutine already running,
    // leaving the screen dark. The flag is also set when the talk ends by itself, so a late press
    // does nothing.
    if (skipping_) return;
    StopAllCoroutines();
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript103::SkipRoutine() {
    skipping_ = true;
    story::BeginSkip(skipCutSceneButton, dialogObj, {Jason, Emily});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // The dialog is cleared away after the one-second wait, behind the fade begun above.
    story::EndSkip(dialogObj);
    dialogObj = {};
    // The controls come back locked: the help panel is read first.
    if (m_.GMH) {
        m_.GMH->SetButtonsActive(false);
        m_.GMH->SceneFadeOut(false, story::kFadeRate);
    }
    co_await ash::WaitForSeconds{2.5f};
    story::JoystickToBack();
    // Time is stopped only after the last wait of the routine, so no timed step of this scene is
    // left to run while the help is read.
    ash::Time::timeScale = 0.0f;
    if (helpMenu) helpMenu->SetActive(true);
    if (m_.GMS) m_.GMS->disableInput = false;
}

void CutSceneScript103::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ash::Destroy(gameObject());
}

}  // namespace game
