/*
 * Sets up a locker room scene with up to three coroutines: the help panel, the key carrier's mark
 * and the dead worker's rising. Awake fills m_ and showHelp before Start uses them. The routines
 * do not wait for each other, so a missing carrier or body stops only its own part.
 */
#include "game/story/CutSceneScript52.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Toggle.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript52)

void CutSceneScript52::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript52>(t)
        .Field("dead", &CutSceneScript52::dead)
        .Field("zombieCorpses", &CutSceneScript52::zombieCorpses)
        .Field("zombies", &CutSceneScript52::zombies)
        .Field("helpMenu", &CutSceneScript52::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript52::turnOffHelpToggle)
        .Event("CloseHelpButton", &CutSceneScript52::CloseHelpButton);
}

void CutSceneScript52::Awake() {
    m_ = story::FindManagers();
    showHelp = story::DecideFirstRun(true).helpDue;
    if (!showHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript52::Start() {
    for (const Obj& z : zombieCorpses) story::PoseZombieCorpse(m_, z.Get());
    if (showHelp) {
        story::PrepareHelp(m_);
        StartCoroutine(story::HelpRoutine(helpMenu));
    }
    // Index 3 needs at least four zombies in the list: with three, 3 > 3 is false and only the log
    // line is written.
    if (zombies.size() > kCarrier && zombies[kCarrier])
        StartCoroutine(story::KeyCarrierHintRoutine(zombies[kCarrier], kHintDelay, false));
    else
        ash::Debug::Log("CutSceneScript52: no key carrier; the key is not dropped");
    StartCoroutine(BodyRoutine());
}

void CutSceneScript52::CloseHelpButton() { story::CloseHelp(m_, helpMenu, turnOffHelpToggle); }

// Turns a living character into a fresh corpse, then follows the same object until it carries the
// zombie tag.
ash::Routine CutSceneScript52::BodyRoutine() {
    co_await ash::NextFrame{};
    auto* h = dead ? dead->GetComponent<HumanScript>() : nullptr;
    if (!h) co_return;
    // Killed a moment ago: he falls now, and his own death runs on to his rising.
    h->isDead = true;
    // Played directly from its first frame, so the fall is seen from the start.
    if (ash::Animator* a = dead->GetComponent<ash::Animator>()) a->Play("Death C", 0, 0.0f);
    story::MarkJustKilled(dead.Get(), 0);
    if (auto* agent = dead->GetComponent<ash::NavMeshAgent>()) agent->SetEnabled(true);
    // Up again 20 s on (longer while a zombie eats him): a plain frame loop, not a waiting lambda.
    while (dead && !dead->CompareTag("zombie")) co_await ash::NextFrame{};
    // The loop has two ways out, the body destroyed or risen, and only the second goes on to the
    // helmet.
    if (!dead) co_return;
    if (auto* z = dead->GetComponent<ZombieScript>()) z->haveHelmet = true;
}

}  // namespace game
