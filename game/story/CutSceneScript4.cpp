/*
 * Poses the level's bodies on every run and, only while the help is due, keeps its own object
 * alive to show the help panel; closing that panel destroys the object as well.
 */
#include "game/story/CutSceneScript4.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Toggle.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript4)

void CutSceneScript4::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript4>(t)
        .Field("deads", &CutSceneScript4::deads)
        .Field("helpMenu", &CutSceneScript4::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript4::turnOffHelpToggle)
        .Event("CloseHelpButton", &CutSceneScript4::CloseHelpButton);
}

void CutSceneScript4::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    isCutSceneShowed = f.isCutSceneShowed;
    needHelp = f.helpDue;
    // The bodies lie there on every run, so they are posed before anything else can leave early.
    for (const auto& d : deads) story::PoseDead(d.Get());
    if (!needHelp) {
        if (helpMenu) ash::Destroy(helpMenu.Get());
        ash::Destroy(gameObject());
    }
}

void CutSceneScript4::Start() {
    // Awake has already asked for this object's destruction when no help is due; should Start
    // still run, the guard keeps it from preparing a panel that is gone.
    if (!needHelp) return;
    story::PrepareHelp(m_);
    StartCoroutine(story::HelpRoutine(helpMenu));
}

void CutSceneScript4::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ash::Destroy(gameObject());
}

}  // namespace game
