/*
 * Runs the nurse's panic, a watch on the elevator and, when due, the help panel, side by side.
 * Awake settles whether help is due before Start acts on it. The object lives until
 * ElevatorRoutine has seen the doors open and shut again, then switches off the body's collider
 * and destroys itself.
 */
#include "game/story/CutSceneScript19.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Toggle.h"
#include "game/story/StoryPanic.h"
#include "game/world/ElevatorScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript19)

void CutSceneScript19::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript19>(t)
        .Field("helpMenu", &CutSceneScript19::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript19::turnOffHelpToggle)
        .Field("nurse", &CutSceneScript19::nurse)
        .Field("corpse", &CutSceneScript19::corpse)
        .Field("corpseCollider", &CutSceneScript19::corpseCollider)
        .Field("elevator", &CutSceneScript19::elevator)
        .Event("CloseHelpButton", &CutSceneScript19::CloseHelpButton);
}

void CutSceneScript19::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    isCutSceneShowed = f.isCutSceneShowed;
    needHelp = f.helpDue;
    story::PoseDead(corpse.Get());
    if (!needHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript19::Start() {
    // Both routines start before the help check, since they are needed on every attempt.
    StartCoroutine(story::PanicRunAll({nurse}));
    StartCoroutine(ElevatorRoutine());
    if (!needHelp) return;
    story::PrepareHelp(m_);
    StartCoroutine(story::HelpRoutine(helpMenu));
}

// The doors stand shut when the level starts: what counts is the first time they shut again after
// opening, on the ride away.
ash::Routine CutSceneScript19::ElevatorRoutine() {
    if (!elevator) {
        ash::Debug::Log("CutSceneScript19: no elevator to watch");
        co_return;
    }
    // An elevator that disappears ends this wait and the next, so the collider still goes off and
    // the object is still destroyed.
    co_await ash::WaitUntil{[this] { return !elevator || !elevator->realClosed; }};
    co_await ash::WaitUntil{[this] { return !elevator || elevator->realClosed; }};
    if (corpseCollider) corpseCollider->SetEnabled(false);
    ash::Destroy(gameObject());
}

// Leaves the object alive, unlike a scene with help alone, because ElevatorRoutine may still be
// waiting on it.
void CutSceneScript19::CloseHelpButton() { story::CloseHelp(m_, helpMenu, turnOffHelpToggle); }

}  // namespace game
