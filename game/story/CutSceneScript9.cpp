/*
 * Waits until a pick-up is gone, then reports an achievement, with a help panel in between when
 * one is due. Awake settles whether help is due, ClothesRoutine waits, and CloseHelpButton
 * finishes the case with a panel. Both ways end by destroying the component's object.
 */
#include "game/story/CutSceneScript9.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/GoogleSaveScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript9)

void CutSceneScript9::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript9>(t)
        .Field("doctorClothes", &CutSceneScript9::doctorClothes)
        .Field("helpMenu", &CutSceneScript9::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript9::turnOffHelpToggle)
        .Field("joystick", &CutSceneScript9::joystick)
        .Event("CloseHelpButton", &CutSceneScript9::CloseHelpButton);
}

void CutSceneScript9::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    isCutSceneShowed = f.isCutSceneShowed;
    needHelp = f.helpDue;
    if (!needHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript9::Start() { StartCoroutine(ClothesRoutine()); }

ash::Routine CutSceneScript9::ClothesRoutine() {
    // The reference turns false once the pick-up object is destroyed; if it was never set, the
    // wait ends at once.
    co_await ash::WaitUntil{[this] { return !doctorClothes; }};
    if (!needHelp) {
        ReportNoUnderpants();
        ash::Destroy(gameObject());
        co_return;
    }
    // The object must stay alive on this branch, because the panel's button calls CloseHelpButton
    // on it. The achievement is reported there, after the panel is closed.
    story::JoystickToBack();
    story::FreezePlayer(m_);
    if (m_.GMH) m_.GMH->SetButtonsActive(false);
    // Like every help panel, this one holds the game while it is read.
    ash::Time::timeScale = 0.0f;
    if (helpMenu) helpMenu->SetActive(true);
}

void CutSceneScript9::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ReportNoUnderpants();
    ash::Destroy(gameObject());
}

// Signed out (no game services attached) nothing is reported and nothing is logged but this line.
void CutSceneScript9::ReportNoUnderpants() {
    if (!GoogleSaveScript::IsAuthenticated()) {
        ash::Debug::Log("achievement_no_underpants earned; not signed in to the game services, nothing reported");
        return;
    }
    GoogleSaveScript::ReportProgress("achievement_no_underpants", 100.0);
}

}  // namespace game
