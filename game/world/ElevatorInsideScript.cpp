/*
 * Turns a survivor's step into the cabin into a door movement or the end of the level.
 * OnTriggerEnter claims the shared ElevatorScript through isBusy and starts its door routines;
 * with open doors, WaitForDoorsClosed then follows the closing by polling realClosed. MayDepart
 * has the last word, both when the doors are already shut and after the wait, and ToNextLevel
 * freezes the game and shows the win menu.
 */
#include "game/world/ElevatorInsideScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/FixedJoystick.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/PlayerScript.h"
#include "game/humans/PlayersDetectorScript.h"
#include "game/world/ElevatorScript.h"
#include "game/world/ZombieDetectorScript.h"

namespace game {

ASH_DEFINE_COMPONENT(ElevatorInsideScript)

void ElevatorInsideScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ElevatorInsideScript>(t).Field("toNextLevelButton", &ElevatorInsideScript::toNextLevelButton);
}

void ElevatorInsideScript::Awake() {
    if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
    // The cabin's parts are the elevator's children: the inside area, its detectors, the lid.
    ash::Transform* lift = transform()->parent();
    if (!EScript && lift) EScript = lift->gameObject()->GetComponent<ElevatorScript>();
    if (!ZDScript && lift) ZDScript = lift->gameObject()->GetComponentInChildren<ZombieDetectorScript>(true);
    if (!PDScript && lift) PDScript = lift->gameObject()->GetComponentInChildren<PlayersDetectorScript>(true);
    if (!falseRoof && lift)
        if (ash::Transform* f = lift->Find("FalseRoof")) falseRoof = f->gameObject();
}

// Without a zombie detector the cabin counts as free of zombies, and without a manager the level
// counts as having one survivor. A missing players detector on a two-survivor level forbids the
// ride.
bool ElevatorInsideScript::MayDepart() const {
    const ZombieDetectorScript* zd = ZDScript.Get();
    if (zd && zd->zombieInside) return false;
    // The level's own copy of the manager hands over and goes once a run is under way: the one
    // that plays then is the surviving instance.
    const GameManagerScript* gm = GMS ? GMS.Get() : GameManagerScript::instance();
    if (!gm || !gm->twoPlayers) return true;
    const PlayersDetectorScript* pd = PDScript.Get();
    return pd && pd->JasonInside && pd->EmilyInside;
}

void ElevatorInsideScript::OnTriggerEnter(ash::Collider& other) {
    ElevatorScript* e = EScript.Get();
    if (!e || !ElevatorScript::IsPlayerCollider(other) || e->isBusy) return;
    // Claimed before any routine starts: AutoClose quits when it sees isBusy, and further entries
    // are ignored until a door routine releases it.
    e->isBusy = true;
    e->pressedByPlayer = true;
    e->PlayButton();
    if (!e->opened) {
        if (toNextLevelButton && MayDepart()) ToNextLevel();
        else e->StartCoroutine(e->DoorsOpen(0.0f));
        return;
    }
    e->StartCoroutine(e->DoorsClose(0.0f));
    if (toNextLevelButton) StartCoroutine(WaitForDoorsClosed());
}

ash::Routine ElevatorInsideScript::WaitForDoorsClosed() {
    // Waits for realClosed, not for this particular closing: if the leaves are blocked and reopen,
    // the flag stays false and the wait goes on until a later closing, such as AutoClose's,
    // succeeds. A destroyed elevator also ends the wait, hence the EScript test below.
    co_await ash::WaitUntil{[this] {
        const ElevatorScript* e = EScript.Get();
        return !e || e->realClosed;
    }};
    co_await ash::WaitForSeconds{kDepartDelay};
    // A zombie that slipped in keeps the cabin shut: walking out and in again opens it.
    if (EScript && MayDepart()) ToNextLevel();
}

void ElevatorInsideScript::ToNextLevel() {
    GameManagerScript* gm = GMS ? GMS.Get() : GameManagerScript::instance();
    if (gm) {
        gm->disableInput = true;
        if (gm->GMH) gm->GMH->SetButtonsActive(false);
    }
    if (ElevatorScript* e = EScript.Get()) e->PlayElevatorSound(3);
    if (ash::GameObject* f = falseRoof.Get()) f->SetActive(true);
    if (ash::GameObject* stick = ash::GameObject::Find("Canvas/FixedJoystick"))
        if (auto* j = stick->GetComponent<ash::FixedJoystick>()) j->Release();
    if (gm)
        if (PlayerScript* ps = gm->ControlledPlayer())
            if (ash::Animator* anim = ps->anim.Get()) {
                // Cleared before time stops, so that the survivor is not left with his walking
                // flags set under the win menu.
                anim->SetBool("isWalking", false);
                anim->SetBool("isRunning", false);
            }
    ash::Time::timeScale = 0.0f;
    if (gm) {
        gm->CountKarma();
        if (gm->AH && gm->AH->winMenuObj) gm->AH->winMenuObj->SetActive(true);
    }
}

}  // namespace game
