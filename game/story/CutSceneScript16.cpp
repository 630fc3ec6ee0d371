/*
 * Sends the plumber running to the waypoint, waits until he is attacked and then takes away his
 * chance of a critical blow. When help is due the run is held back until CloseHelpButton;
 * otherwise Start begins it at once. PlumberRoutine destroys the object at its end, which is why
 * closing the help does not.
 */
#include "game/story/CutSceneScript16.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Toggle.h"
#include "game/humans/NPCScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript16)

void CutSceneScript16::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript16>(t)
        .Field("helpMenu", &CutSceneScript16::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript16::turnOffHelpToggle)
        .Field("plumber", &CutSceneScript16::plumber)
        .Field("corpse", &CutSceneScript16::corpse)
        .Field("waypoint", &CutSceneScript16::waypoint)
        .Event("CloseHelpButton", &CutSceneScript16::CloseHelpButton);
}

void CutSceneScript16::Awake() {
    m_ = story::FindManagers();
    needHelp = story::DecideFirstRun(true).helpDue;
    story::PoseDead(corpse.Get());
    if (!needHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript16::Start() {
    if (!needHelp) {
        StartCoroutine(PlumberRoutine());
        return;
    }
    story::PrepareHelp(m_);
    StartCoroutine(story::HelpRoutine(helpMenu));
}

void CutSceneScript16::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    StartCoroutine(PlumberRoutine());
}

ash::Routine CutSceneScript16::PlumberRoutine() {
    co_await ash::NextFrame{};
    // Looked up afresh on each call, so no NPCScript pointer is kept across a wait. It gives null
    // once the plumber is gone or carries the "zombie" tag.
    auto person = [this] { return plumber && !plumber->CompareTag("zombie") ? plumber->GetComponent<NPCScript>() : nullptr; };
    if (NPCScript* p = person(); p && waypoint) p->NPCMoveTo(waypoint->transform()->position(), "isRunning");
    // A null person ends the wait as well; otherwise the routine would hang if he vanished or
    // turned before the attack was seen.
    co_await ash::WaitUntil{[&] {
        NPCScript* p = person();
        return !p || p->attacked;
    }};
    // Caught, he does not get lucky: no critical blow frees him.
    if (NPCScript* p = person()) p->critChance = 0.0f;
    ash::Destroy(gameObject());
}

}  // namespace game
