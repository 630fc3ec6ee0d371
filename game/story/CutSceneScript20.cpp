#include "game/story/CutSceneScript20.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanHost.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/world/ElevatorScript.h"
#include "game/world/ZombieDetectorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript20)

void CutSceneScript20::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript20>(t)
        .Field("elevator", &CutSceneScript20::elevator)
        .Field("Zdetector", &CutSceneScript20::Zdetector)
        .Field("deads", &CutSceneScript20::deads)
        .Field("Bill", &CutSceneScript20::Bill)
        .Field("waypoint", &CutSceneScript20::waypoint)
        .Field("skipCutSceneButton", &CutSceneScript20::skipCutSceneButton)
        .Field("joystick", &CutSceneScript20::joystick)
        .Event("SkipButton", &CutSceneScript20::SkipButton);
}

void CutSceneScript20::Awake() {
    m_ = story::FindManagers();
    // The cabin holds the survivor from the first frame: its inside area must not take him for a
    // passenger who walked in, so the elevator is the story's until the doors are first opened.
    if (elevator) elevator->isBusy = true;
    for (const Obj& d : deads) story::PoseDead(d.Get());
}

void CutSceneScript20::Start() {
    // The survivor stands at the back of the cabin facing its doors (the map's start is where the
    // level's checks begin: in front of the doors, the cabin's way out).
    ash::GameObject* p = story::Player(m_);
    ash::Transform* inside = elevator ? elevator->transform()->Find("Inside") : nullptr;
    if (p && inside) {
        ash::Vector3 at = inside->position();
        at.y = p->transform()->position().y;
        p->transform()->SetPosition(at);
        p->transform()->SetRotation(elevator->transform()->rotation());
        if (auto* rb = p->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    } else {
        ash::Debug::Log("CutSceneScript20: no survivor or no elevator cabin; the arrival is not staged");
    }
    if (m_.GMS) m_.GMS->disableInput = true;
    StartCoroutine(StoryRoutine());
}

void CutSceneScript20::TurnPlayerTo(size_t w) {
    if (turn_) StopCoroutine(turn_);
    turn_ = {};
    if (w >= waypoint.size() || !waypoint[w]) return;
    turn_ = StartCoroutine(story::TurnToRoutine(story::Player(m_), waypoint[w]->transform()->position(), kTurnRate));
}

void CutSceneScript20::ElevatorButton() {
    if (elevator) elevator->PlayButton();
}

// Zombies that came to see what the elevator was about forget it and go back to their rounds.
void CutSceneScript20::ZombiesBackToTheirRounds() {
    if (!m_.GMS) return;
    std::vector<Obj> zombies = m_.GMS->zombieList;
    for (const Obj& g : zombies) {
        ZombieScript* z = g ? g->GetComponent<ZombieScript>() : nullptr;
        if (!z || z->state != ZombieScript::State::checkPos) continue;
        z->StopAgent(true);
        if (ash::Animator* a = z->anim.Get()) {
            a->SetBool("isRunning", false);
            a->SetBool("isWalking", false);
        }
        z->isCheckPos = false;
        z->lastKnownTargetPos = ash::Vector3::zero();
        z->EnterIdle("the elevator went quiet");
        z->PatrolOrProwl();
    }
}

ash::Routine CutSceneScript20::StoryRoutine() {
    dialogObj = story::MakeDialogMenu(m_);
    story::FreezePlayer(m_);
    // The stick has set itself up after its first frame.
    co_await ash::NextFrame{};
    if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    co_await ash::WaitForSeconds{1.5f};

    // The doors start to open on the hall.
    if (elevator) {
        elevator->isBusy = false;
        elevator->pressedByPlayer = true;
        elevator->StartCoroutine(elevator->DoorsOpen(0.0f));
    }
    co_await ash::WaitForSeconds{0.4f};
    HumanHost::Get().PlaySound("speachSounds", 0, 1.0f);
    TurnPlayerTo(0);
    co_await ash::WaitForSeconds{0.4f};
    // He jabs the button until the doors turn back.
    ElevatorButton();
    co_await ash::WaitForSeconds{0.18f};
    ElevatorButton();
    co_await ash::WaitForSeconds{0.22f};
    ElevatorButton();
    if (m_.GMS) m_.GMS->CheckRebake();
    if (elevator) elevator->interruptOpening = true;
    co_await ash::WaitForSeconds{0.2f};
    ElevatorButton();
    co_await ash::WaitForSeconds{0.7f};
    TurnPlayerTo(1);
    co_await ash::WaitForSeconds{1.5f};

    ZombiesBackToTheirRounds();
    co_await ash::WaitForSeconds{2.0f};
    TurnPlayerTo(0);
    co_await ash::WaitForSeconds{1.5f};
    // The cabin will not move.
    for (float wait : {1.0f, 2.0f, 0.5f, 0.3f, 2.0f, 0.4f}) {
        ElevatorButton();
        co_await ash::WaitForSeconds{wait};
    }
    if (elevator) elevator->PlayElevatorSound(4);
    co_await ash::WaitForSeconds{9.0f};

    story::ShowDialogPanel(dialogObj, true);
    Obj player = story::Player(m_);
    if (auto* d = story::DialogOf(dialogObj)) d->Dialog(Bill, Txt("Dialog4/Bill1"));
    if (Zdetector && Zdetector->zombieInside) {
        // Nobody talks with a zombie in the cabin: the scene ends here, Bill's words stay on the
        // screen and the survivor is his own again.
        ash::Debug::Log("CutSceneScript20: a zombie is in the cabin; the talk stops");
        if (skipCutSceneButton) ash::Destroy(skipCutSceneButton.Get());
        skipCutSceneButton = {};
        if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(true);
        if (m_.GMS) m_.GMS->disableInput = false;
        co_return;
    }
    co_await ash::WaitForSeconds{3.5f};
    co_await story::LineRoutine(dialogObj, player, "Dialog4/Jason1", 10.0f);
    co_await story::LineRoutine(dialogObj, Bill, "Dialog4/Bill2", 13.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog4/Jason2", 15.0f);
    co_await story::LineRoutine(dialogObj, Bill, "Dialog4/Bill3", 15.0f);
    co_await story::LineRoutine(dialogObj, Bill, "Dialog4/Bill4", 11.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog4/Jason3", 3.0f);
    co_await story::LineRoutine(dialogObj, Bill, "Dialog4/Bill5", 7.0f);
    co_await story::LineRoutine(dialogObj, Bill, "Dialog4/Bill6", 7.0f);
    co_await SkipRoutine();
}

void CutSceneScript20::SkipButton() {
    if (skipping_) return;
    StopAllCoroutines();
    turn_ = {};
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript20::SkipRoutine() {
    skipping_ = true;
    story::BeginSkip(skipCutSceneButton, dialogObj, {story::Player(m_), Bill});
    if (elevator)
        if (ash::AudioSource* src = elevator->elevAudioSource.Get()) src->Stop();
    co_await story::SkipFadeOutRoutine(m_);
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // The episode's end takes the place of the controls: only the win menu is left to press.
    if (auto* d = story::DialogOf(dialogObj))
        if (d->clone) ash::Destroy(d->clone.Get());
    if (dialogObj) ash::Destroy(dialogObj.Get());
    dialogObj = {};
    story::ShowEpisodeEnd(m_, 1);
}

}  // namespace game
