/*
 * Plays a short talk on the first visit and, apart from that, keeps the alcohol button
 * unpressable. Awake poses the bodies and settles whether the talk was already shown; Start then
 * either removes the skip button or blocks input and runs StoryRoutine. The finished talk and the
 * skip button both end in SkipRoutine, which gives input back.
 */
#include "game/story/CutSceneScript80.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript80)

void CutSceneScript80::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript80>(t)
        .Field("deads", &CutSceneScript80::deads)
        .Field("skipCutSceneButton", &CutSceneScript80::skipCutSceneButton)
        .Event("SkipButton", &CutSceneScript80::SkipButton);
}

void CutSceneScript80::Awake() {
    m_ = story::FindManagers();
    isCutSceneShowed = story::DecideFirstRun(false).isCutSceneShowed;
    for (const Obj& d : deads) story::PoseDead(d.Get());
}

void CutSceneScript80::Start() {
    if (isCutSceneShowed) {
        if (skipCutSceneButton) ash::Destroy(skipCutSceneButton.Get());
        return;
    }
    if (m_.GMS) m_.GMS->disableInput = true;
    cor = StartCoroutine(StoryRoutine());
}

// The component stays for the whole floor: whenever the drink is on screen it is locked.
void CutSceneScript80::Update() {
    ash::GameObject* b = m_.AH ? m_.AH->alcoholButtonObj.Get() : nullptr;
    if (!b || !b->activeInHierarchy()) return;
    // Written again in every frame the button is visible, so a change made elsewhere lasts no
    // longer than the next Update.
    if (auto* button = b->GetComponent<ash::Button>()) button->interactable = false;
}

ash::Routine CutSceneScript80::StoryRoutine() {
    co_await story::OpenStartDialogueRoutine(m_, &dialogObj, skipCutSceneButton);
    Obj jason = story::Player(m_);
    Obj emily = ash::GameObject::Find("Characters/PlayerEmily");
    co_await story::LineRoutine(dialogObj, jason, "Dialog10/Jason1", 12.0f);
    co_await story::LineRoutine(dialogObj, emily, "Dialog10/Emily1", 9.0f);
    co_await story::LineRoutine(dialogObj, jason, "Dialog10/Jason2", 6.0f);
    co_await SkipRoutine();
}

void CutSceneScript80::SkipButton() {
    // The flag is also set when StoryRoutine reaches SkipRoutine by itself. A late press then
    // cannot stop cor halfway through the ending, which would leave input disabled.
    if (skipping_) return;
    // Only the dialogue stops; the lock on the drink goes on.
    if (cor) StopCoroutine(cor);
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript80::SkipRoutine() {
    skipping_ = true;
    story::BeginSkip(skipCutSceneButton, dialogObj,
                     {ash::GameObject::Find("Characters/PlayerJason"), ash::GameObject::Find("Characters/PlayerEmily")});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Closed after the one-second wait, when the fade-out has had time to cover it.
    story::EndSkip(dialogObj);
    dialogObj = {};
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (m_.GMS) m_.GMS->disableInput = false;
}

}  // namespace game
