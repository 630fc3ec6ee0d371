/*
 * Stages the talk by the open lift and holds the lift back until it is over. Awake shuts the way
 * to the next level, Start opens the lift doors and launches a coroutine that waits for either
 * person to cross into the hall. That coroutine freezes the player, seats both speakers under a
 * fade, plays four lines and then runs SkipRoutine, which the skip button also starts, so both
 * ways end alike. SkipRoutine gives control back, sends the zombie on its route and hands over to
 * SignRoutine, which reopens the way and destroys the object.
 */
#include "game/story/CutSceneScript91.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManagerScript.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/world/ElevatorInsideScript.h"
#include "game/world/ElevatorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript91)

void CutSceneScript91::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript91>(t)
        .Field("Jason", &CutSceneScript91::Jason)
        .Field("Emily", &CutSceneScript91::Emily)
        .Field("corpse", &CutSceneScript91::corpse)
        .Field("exitSign", &CutSceneScript91::exitSign)
        .Field("waypointsT", &CutSceneScript91::waypointsT)
        .Field("ZS", &CutSceneScript91::ZS)
        .Field("elevScript", &CutSceneScript91::elevScript)
        .Field("elevInsideScript", &CutSceneScript91::elevInsideScript)
        .Field("dialogObj", &CutSceneScript91::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript91::skipCutSceneButton)
        .Field("fjScript", &CutSceneScript91::fjScript)
        .Event("SkipButton", &CutSceneScript91::SkipButton);
}

void CutSceneScript91::Awake() {
    m_ = story::FindManagers();
    // The lift waits for the sign: until it has blinked, riding it ends nothing.
    if (ElevatorInsideScript* in = elevInsideScript.Get()) in->toNextLevelButton = false;
}

void CutSceneScript91::Start() {
    if (!Jason || !Emily) ash::Debug::Log("level 91: Jason or Emily missing: the talk by the lift never starts");
    if (corpse) story::PoseDead(corpse.Get());
    if (ElevatorScript* e = elevScript.Get()) {
        // Set before the doors start, because OpenElevator turns away from a busy lift and so
        // cannot begin a second opening. The coroutine runs on the elevator, so StopAllCoroutines
        // on this component does not halt the doors.
        e->isBusy = true;
        e->StartCoroutine(e->DoorsOpen(0.0f));
    }
    StartCoroutine(HideSignNextFrame());
    StartCoroutine(StoryRoutine());
}

ash::Routine CutSceneScript91::HideSignNextFrame() {
    co_await ash::NextFrame{};
    if (exitSign) exitSign->SetActive(false);
}

ash::Routine CutSceneScript91::StoryRoutine() {
    // Either person is enough: with Jason at z 6.2 and Emily at z 6.4 the wait ends. A missing
    // person counts as outside the hall.
    co_await ash::WaitUntil{[this] {
        auto inHall = [](const Obj& s) { return s && s->transform()->position().z > kHallZ; };
        return inHall(Jason) || inHall(Emily);
    }};
    story::FreezePlayer(m_);
    dialogObj = story::MakeDialogMenu(m_);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (DialogScript* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    story::FreezePlayer(m_);
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    // Done while the screen is dark, so the jump is not seen. A missing waypoint becomes an empty
    // Obj, which PlaceAt ignores, leaving the person in place.
    story::PlaceAt(Jason, waypointsT.size() > 1 ? waypointsT[1] : Obj{}, 350.0f);
    story::PlaceAt(Emily, waypointsT.empty() ? Obj{} : waypointsT[0], 30.0f);
    co_await ash::WaitForSeconds{0.3f};
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog13/Jason1", 9.0f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog13/Emily1", 10.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog13/Jason2", 7.0f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog13/Emily2", 9.0f);
    co_await SkipRoutine();
}

void CutSceneScript91::SkipButton() {
    // Once the ending runs, by button or after the last line, another press must not stop it:
    // StopAllCoroutines would cut it off before input returns and the lift is released.
    if (skipping_) return;
    StopAllCoroutines();
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript91::SkipRoutine() {
    skipping_ = true;
    story::BeginSkip(skipCutSceneButton, dialogObj, {Jason, Emily});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Skipped before the talk placed them, they stand where the talk would have left them.
    story::PlaceAt(Jason, waypointsT.size() > 1 ? waypointsT[1] : Obj{}, 350.0f);
    story::PlaceAt(Emily, waypointsT.empty() ? Obj{} : waypointsT[0], 30.0f);
    story::EndSkip(dialogObj);
    dialogObj = {};
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (m_.GMS) m_.GMS->disableInput = false;
    if (auto* z = ZS ? ZS->GetComponent<ZombieScript>() : nullptr) {
        z->ResumeRoute();
    }
    co_await SignRoutine();
}

ash::Routine CutSceneScript91::SignRoutine() {
    co_await story::ExitSignBlinkRoutine(exitSign);
    // Set before Destroy, since this object's coroutines end with it and nothing else here
    // releases the lift.
    if (ElevatorInsideScript* in = elevInsideScript.Get()) in->toNextLevelButton = true;
    ash::Destroy(gameObject());
}

}  // namespace game
