/*
 * Waits for the zombie to die and then for the player to arrive, plays the talk and ends the
 * episode. StoryRoutine takes these waits in order; on a repeat run it leaves the talk out and
 * goes straight to SkipRoutine. SkipButton joins the same ending early, and skipping_ keeps the
 * button from starting it twice.
 */
#include "game/story/CutSceneScript70.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/core/GameManagerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript70)

void CutSceneScript70::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript70>(t)
        .Field("Emily", &CutSceneScript70::Emily)
        .Field("zombie", &CutSceneScript70::zombie)
        .Field("DS", &CutSceneScript70::DS)
        .Field("waypointT", &CutSceneScript70::waypointT)
        .Field("dialogObj", &CutSceneScript70::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript70::skipCutSceneButton)
        .Field("fjScript", &CutSceneScript70::fjScript)
        .Event("SkipButton", &CutSceneScript70::SkipButton);
}

namespace {

// Lines of the meeting: key and the wait after it, seconds; the speaker is Emily when `emily`.
struct Line {
    const char* key;
    float wait;
    bool emily;
};
// Spoken in array order; the waits add up to 75 s.
constexpr Line kLines[] = {
    {"Dialog9/Jason1", 5.0f, false},  {"Dialog9/Emily1", 5.0f, true},  {"Dialog9/Jason2", 7.5f, false},
    {"Dialog9/Emily2", 9.0f, true},   {"Dialog9/Emily3", 14.0f, true}, {"Dialog9/Emily4", 12.0f, true},
    {"Dialog9/Emily5", 5.0f, true},   {"Dialog9/Jason3", 9.0f, false}, {"Dialog9/Emily6", 5.0f, true},
    {"Dialog9/Jason4", 3.5f, false},
};

}  // namespace

void CutSceneScript70::Awake() {
    m_ = story::FindManagers();
    isCutSceneShowed = story::DecideFirstRun(false).isCutSceneShowed;
}

// Started on a repeat run too, since the episode still has to end at the door.
void CutSceneScript70::Start() { cor_ = StartCoroutine(StoryRoutine()); }

void CutSceneScript70::DoorCollider(bool on) {
    if (auto* box = DS ? DS->GetComponentInChildren<ash::BoxCollider>(true) : nullptr) box->SetEnabled(on);
}

ash::Routine CutSceneScript70::StoryRoutine() {
    co_await ash::WaitUntil{[this] {
        // A missing zombie counts as dead, so the story cannot hang on it.
        auto* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr;
        return !z || z->isDead;
    }};
    if (auto* d = DS ? DS->GetComponent<DoorScript>() : nullptr) d->doorTouched = false;
    co_await ash::WaitUntil{[this] { return story::PlayerWithin(m_, waypointT, kNear); }};
    // Nobody opens the door while the screen is dark.
    DoorCollider(false);
    story::FreezePlayer(m_);
    if (isCutSceneShowed) {
        // The door's collider is still off here; SkipRoutine switches it back on.
        co_await SkipRoutine();
        co_return;
    }
    co_await story::OpenDialogueRoutine(m_, &dialogObj, skipCutSceneButton);
    DoorCollider(true);
    Obj player = story::Player(m_);
    if (Emily) co_await story::TurnToRoutine(player, Emily->transform()->position());
    story::ShowDialogPanel(dialogObj, true);
    for (const Line& l : kLines) co_await story::LineRoutine(dialogObj, l.emily ? Emily : player, l.key, l.wait);
    co_await SkipRoutine();
}

void CutSceneScript70::SkipButton() {
    if (skipping_) return;
    // Left running, the story would speak on and reach a second SkipRoutine.
    StopCoroutine(cor_);
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript70::SkipRoutine() {
    skipping_ = true;
    std::vector<Obj> speakers{story::Player(m_), Emily};
    co_await story::CloseDialogueRoutine(m_, &dialogObj, &skipCutSceneButton, speakers);
    // A skip can stop StoryRoutine before it has switched the collider back on, and a repeat run
    // never gets that far, so it is done here as well.
    DoorCollider(true);
    if (m_.GMH) m_.GMH->SetButtonsActive(false);
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    // Gives the fade a second before the episode's end is shown.
    co_await ash::WaitForSeconds{1.0f};
    story::ShowEpisodeEnd(m_, 3);
    ash::Destroy(gameObject());
}

}  // namespace game
