/*
 * Plays a short monologue when the player comes near the body, then removes its own object. Awake
 * finds out whether the scene was already shown, and Start uses that to decide whether
 * StoryRoutine runs. The story's end and SkipButton both lead into SkipRoutine, which closes the
 * dialogue.
 */
#include "game/story/CutSceneScript69.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/GameManagerScript.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript69)

void CutSceneScript69::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript69>(t)
        .Field("corpse", &CutSceneScript69::corpse)
        .Field("exitMat", &CutSceneScript69::exitMat)
        .Field("dialogObj", &CutSceneScript69::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript69::skipCutSceneButton)
        .Field("fjScript", &CutSceneScript69::fjScript)
        .Event("SkipButton", &CutSceneScript69::SkipButton);
}

void CutSceneScript69::Awake() {
    m_ = story::FindManagers();
    isCutSceneShowed = story::DecideFirstRun(false).isCutSceneShowed;
}

void CutSceneScript69::Start() {
    story::PoseDead(corpse.Get());
    StartCoroutine(story::ExitMatBlinkRoutine(exitMat));
    // On a repeat run, or without a body, no story starts and this object stays in the scene.
    if (!isCutSceneShowed && corpse) cor_ = StartCoroutine(StoryRoutine());
}

ash::Routine CutSceneScript69::StoryRoutine() {
    co_await ash::WaitUntil{[this] { return story::PlayerWithin(m_, corpse, kNear); }};
    story::FreezePlayer(m_);
    co_await story::OpenDialogueRoutine(m_, &dialogObj, skipCutSceneButton);
    Obj player = story::Player(m_);
    if (corpse) co_await story::TurnToRoutine(player, corpse->transform()->position());
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, player, "Dialog8/Jason1", 5.5f);
    co_await SkipRoutine();
}

void CutSceneScript69::SkipButton() {
    // Once the close has begun, by either way, a press must not start it again.
    if (skipping_) return;
    // Only the story is stopped here; the mat's blinking started in Start is not.
    StopCoroutine(cor_);
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript69::SkipRoutine() {
    skipping_ = true;
    std::vector<Obj> speakers{story::Player(m_)};
    co_await story::CloseDialogueRoutine(m_, &dialogObj, &skipCutSceneButton, speakers);
    const Obj menuGone;  // CloseDialogueRoutine has taken the menu away already
    co_await story::SkipCloseRoutine(m_, menuGone);
    ash::Destroy(gameObject());
}

}  // namespace game
