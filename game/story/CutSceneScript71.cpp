/*
 * Sets the level up, then watches one zombie until it is drawn from its spot. Awake works out what
 * this run needs, and Start acts on it. The object has to outlive both the help panel (helpOpen_)
 * and the zombie watch (watchDone_), so whichever of the two ends last destroys it.
 */
#include "game/story/CutSceneScript71.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManagerScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript71)

void CutSceneScript71::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript71>(t)
        .Field("corpse", &CutSceneScript71::corpse)
        .Field("zombieT", &CutSceneScript71::zombieT)
        .Field("waypointT", &CutSceneScript71::waypointT)
        .Field("helpMenu", &CutSceneScript71::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript71::turnOffHelpToggle)
        .Field("episodeText", &CutSceneScript71::episodeText)
        .Event("CloseHelpButton", &CutSceneScript71::CloseHelpButton);
}

void CutSceneScript71::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    needSave = f.needSave;
    needHelp = f.helpDue;
    if (!needHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript71::Start() {
    if (needSave) SaveEmily();
    story::PoseDead(corpse.Get());
    StartCoroutine(story::EpisodeCaptionRoutine(episodeText, 4));
    if (needHelp) {
        helpOpen_ = true;
        story::PrepareHelp(m_);
        StartCoroutine(story::HelpRoutine(helpMenu));
    }
    StartCoroutine(ZombieRoutine());
}

// Emily's things go into the save under her name once, on arrival; Jason is steered again after.
void CutSceneScript71::SaveEmily() {
    GameManagerScript* gm = m_.GMS.Get();
    ash::GameObject* emily = ash::GameObject::Find("Characters/PlayerEmily");
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    if (!gm || !emily) {
        ash::Debug::Log("CutSceneScript71: no game manager or no Emily; her first save is not written");
        return;
    }
    // SaveGame runs while gm->player points at Emily, so the order of swap, save and swap back
    // matters.
    gm->player = emily;
    if (!gm->SaveGame("Emily")) ash::Debug::Log("CutSceneScript71: Emily's first save failed");
    // Done even when the save failed; with no Jason in the scene Emily stays the player.
    gm->player = jason ? jason : emily;
}

ash::Routine CutSceneScript71::ZombieRoutine() {
    auto away = [this] {
        // Either one missing ends the wait, so the object is not kept alive by a watch that cannot
        // finish.
        if (!zombieT || !waypointT) return true;
        ash::Vector3 a = zombieT->transform()->position(), b = waypointT->transform()->position();
        // Height is left out: 2 m along x and 2.5 m along z make about 3.2, which is past the
        // limit.
        return std::hypot(a.x - b.x, a.z - b.z) > kLeaveDistance;
    };
    co_await ash::WaitUntil{away};
    if (auto* z = zombieT ? zombieT->GetComponent<ZombieScript>() : nullptr) {
        z->stayIdle = false;
        z->PatrolOrProwl();
    }
    watchDone_ = true;
    // With the help still open the object must stay, as CloseHelpButton and HelpRoutine belong to
    // it.
    if (!helpOpen_) ash::Destroy(gameObject());
}

void CutSceneScript71::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    helpOpen_ = false;
    // The watch on the idle zombie outlives the panel; the component goes once both are done.
    if (watchDone_) ash::Destroy(gameObject());
}

}  // namespace game
