/*
 * Shows the help panel when DecideFirstRun says it is due, and otherwise removes the panel and
 * itself in Awake. CloseHelpButton ends the scene after the panel has been shown.
 */
#include "game/story/CutSceneScript2.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Toggle.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript2)

void CutSceneScript2::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript2>(t)
        .Field("helpMenu", &CutSceneScript2::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript2::turnOffHelpToggle)
        .Event("CloseHelpButton", &CutSceneScript2::CloseHelpButton);
}

void CutSceneScript2::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    isCutSceneShowed = f.isCutSceneShowed;
    needHelp = f.helpDue;
    if (!needHelp) {
        if (helpMenu) ash::Destroy(helpMenu.Get());
        ash::Destroy(gameObject());
    }
}

void CutSceneScript2::Start() {
    // Awake has already asked for this object's destruction in that case; the check keeps Start
    // from opening a panel that is going away.
    if (!needHelp) return;
    story::PrepareHelp(m_);
    StartCoroutine(story::HelpRoutine(helpMenu));
}

void CutSceneScript2::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ash::Destroy(gameObject());
}

}  // namespace game
