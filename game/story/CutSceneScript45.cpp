/*
 * Runs two independent coroutines from Start: one stops time behind a help panel, the other loads
 * an officer's gun, waits for his death and drops a key. Awake has to run first, because it fills
 * m_ and showHelp, which Start and the routines read. Zombies switched off for the panel are
 * switched on again in CloseHelpButton, which Reflect registers as an event.
 */
#include "game/story/CutSceneScript45.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ModelBuilder.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/story/KeyDrop.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript45)

void CutSceneScript45::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript45>(t)
        .Field("dead", &CutSceneScript45::dead)
        .Field("zombieCorpses", &CutSceneScript45::zombieCorpses)
        .Field("swat", &CutSceneScript45::swat)
        .Field("leftHand", &CutSceneScript45::leftHand)
        .Field("helpMenu", &CutSceneScript45::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript45::turnOffHelpToggle)
        .Event("CloseHelpButton", &CutSceneScript45::CloseHelpButton);
}

void CutSceneScript45::Awake() {
    m_ = story::FindManagers();
    showHelp = story::DecideFirstRun(true).helpDue;
    if (!showHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript45::Start() {
    story::PoseDead(dead.Get());
    for (const Obj& z : zombieCorpses) story::PoseZombieCorpse(m_, z.Get());
    story::JoystickToBack();
    if (showHelp) {
        story::PrepareHelp(m_);
        StartCoroutine(HelpRoutine());
    }
    // The hand is built with the character's model, after the level's references were bound.
    if (!leftHand && swat)
        if (ash::Transform* h = swat->transform()->Find(ash::HumanoidBones::kLeftHand)) leftHand = h->gameObject();
    if (swat && swat->GetComponent<NPCScript>()) StartCoroutine(SwatRoutine());
    else ash::Debug::Log("CutSceneScript45: no SWAT officer; no key drops");
}

// Skips empty entries and objects without a ZombieScript; with no game manager there is no list to
// walk and nothing changes.
void CutSceneScript45::SetZombiesEnabled(bool on) {
    if (!m_.GMS) return;
    for (const Obj& z : m_.GMS->zombieList)
        if (auto* zs = z ? z->GetComponent<ZombieScript>() : nullptr) zs->SetEnabled(on);
}

ash::Routine CutSceneScript45::HelpRoutine() {
    co_await ash::WaitForSeconds{story::kHelpDelay};
    SetZombiesEnabled(false);
    ash::Time::timeScale = 0.0f;
    if (helpMenu) helpMenu->SetActive(true);
}

void CutSceneScript45::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    SetZombiesEnabled(true);
}

ash::Routine CutSceneScript45::SwatRoutine() {
    co_await ash::WaitForSeconds{0.2f};
    // Looked up afresh at each use, since the officer may be destroyed or lose the component
    // during a wait.
    auto officer = [this] { return swat ? swat->GetComponent<NPCScript>() : nullptr; };
    if (NPCScript* o = officer()) {
        // Slot 0 must exist before it is written: an empty list becomes {0, 0} and then {2, 0},
        // while a filled one keeps its other slots.
        if (o->bullets.empty()) o->bullets.resize(2, 0);
        o->bullets[0] = kOfficerRounds;
    }
    if (m_.GMS) m_.GMS->CheckRebake();
    // A missing officer ends the wait like a dead one, so the routine cannot hang on him.
    co_await ash::WaitUntil{[&] {
        NPCScript* o = officer();
        return !o || o->isDead;
    }};
    co_await ash::WaitForSeconds{kKeyDelay};
    DropKeyAtHand(leftHand.Get(), officer());
}

}  // namespace game
