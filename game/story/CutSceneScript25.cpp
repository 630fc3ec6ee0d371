/*
 * Awake settles whether help is due and removes the panel if it is not; Start then scatters the
 * two groups, starts the staff member's panic and, with help due, readies and runs the panel. The
 * decision travels from Awake to Start in showHelp, so nothing touches a destroyed panel. Closing
 * the panel removes this object as well.
 */
#include "game/story/CutSceneScript25.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Toggle.h"
#include "game/story/StoryPanic.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript25)

void CutSceneScript25::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript25>(t)
        .Field("waypoints1", &CutSceneScript25::waypoints1)
        .Field("objects1", &CutSceneScript25::objects1)
        .Field("waypoints2", &CutSceneScript25::waypoints2)
        .Field("objects2", &CutSceneScript25::objects2)
        .Field("staff", &CutSceneScript25::staff)
        .Field("helpMenu", &CutSceneScript25::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript25::turnOffHelpToggle)
        .Event("CloseHelpButton", &CutSceneScript25::CloseHelpButton);
}

void CutSceneScript25::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    isCutSceneShowed = f.isCutSceneShowed;
    showHelp = f.helpDue;
    if (!showHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript25::Start() {
    story::JoystickToBack();
    story::PlaceAtRandom(waypoints1, objects1);
    story::PlaceAtRandom(waypoints2, objects2);
    StartCoroutine(story::PanicRunAll({staff}));
    // Help comes last, so this return skips the panel alone and leaves the scattering and the
    // panic in place.
    if (!showHelp) return;
    story::PrepareHelp(m_);
    StartCoroutine(story::HelpRoutine(helpMenu));
}

void CutSceneScript25::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ash::Destroy(gameObject());
}

}  // namespace game
