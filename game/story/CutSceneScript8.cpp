/*
 * Runs the talk at Emily's door that ends with the key being shown. On a repeat run Start shows
 * the key and removes the object at once. On the first run StoryRoutine waits until the trigger
 * callbacks (through inPlace), the door and the zombie all allow the talk, speaks the lines and
 * goes into SkipRoutine; SkipButton gets there early. Each of these ways calls ShowKey, so the key
 * does not depend on the talk being heard out.
 */
#include "game/story/CutSceneScript8.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript8)

void CutSceneScript8::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript8>(t)
        .Field("Emily", &CutSceneScript8::Emily)
        .Field("door", &CutSceneScript8::door)
        .Field("key", &CutSceneScript8::key)
        .Field("zombie", &CutSceneScript8::zombie)
        .Field("skipCutSceneButton", &CutSceneScript8::skipCutSceneButton)
        .Field("joystick", &CutSceneScript8::joystick)
        .Event("SkipButton", &CutSceneScript8::SkipButton);
}

namespace {

// A human's colliders are children of the human object; either may carry the tag.
bool IsHuman(ash::Collider& c) {
    ash::GameObject* g = c.gameObject();
    if (g->CompareTag("human")) return true;
    // Only the direct parent is looked at, so a collider two levels below the tagged object does
    // not count.
    ash::Transform* p = g->transform()->parent();
    return p && p->gameObject()->CompareTag("human");
}

// The door records the collider that touched it, which is the survivor's or one of his children.
bool IsOf(ash::GameObject* touched, ash::GameObject* person) {
    // Without this check an untouched door and a missing person, both null, would compare as
    // equal.
    if (!touched || !person) return false;
    if (touched == person) return true;
    ash::Transform* p = touched->transform()->parent();
    return p && p->gameObject() == person;
}

void SetAnim(const ash::Ref<ash::GameObject>& who, const char* name, bool on) {
    if (auto* a = who ? who->GetComponent<ash::Animator>() : nullptr) a->SetBool(name, on);
}

}  // namespace

void CutSceneScript8::Awake() {
    m_ = story::FindManagers();
    isCutSceneShowed = story::DecideFirstRun(false).isCutSceneShowed;
}

void CutSceneScript8::Start() {
    if (isCutSceneShowed) {
        // A restart: she has given the key already.
        ShowKey(false);
        ash::Destroy(gameObject());
        // Destroy does not leave this method; the return keeps the story from starting.
        return;
    }
    SetAnim(Emily, "isInteracting", true);
    StartCoroutine(StoryRoutine());
}

void CutSceneScript8::OnTriggerEnter(ash::Collider& other) {
    if (IsHuman(other)) inPlace = true;
}
// Sets the flag again while a human is still inside: when one of several colliders leaves, the
// exit clears inPlace, and the next stay of another restores it.
void CutSceneScript8::OnTriggerStay(ash::Collider& other) {
    if (IsHuman(other)) inPlace = true;
}
void CutSceneScript8::OnTriggerExit(ash::Collider& other) {
    if (IsHuman(other)) inPlace = false;
}

void CutSceneScript8::ShowKey(bool announce) {
    if (!key) return;
    // The sound needs a key that is still hidden, so after StoryRoutine has shown it the second
    // call from SkipRoutine is silent.
    if (announce && !key->activeSelf()) HumanHost::Get().PlaySound("UISounds", 4, 1.0f);
    key->SetActive(true);
}

ash::Routine CutSceneScript8::StoryRoutine() {
    co_await ash::WaitUntil{[this] {
        ash::GameObject* p = story::Player(m_);
        DoorScript* d = door ? door->GetComponent<DoorScript>() : nullptr;
        ZombieScript* z = zombie ? zombie->GetComponent<ZombieScript>() : nullptr;
        const bool zombieChecks = z && !z->isDead && z->isCheckPos;
        // All of this must hold in the same check. A missing door or player keeps the story
        // waiting, while a missing or dead zombie does not hold it up.
        return p && d && IsOf(d->whoTouched.Get(), p) && !d->doorTouched && !zombieChecks && inPlace;
    }};
    SetAnim(Emily, "isInteracting", false);
    story::FreezePlayer(m_);
    co_await ash::WaitForSeconds{0.5f};
    if (auto* npc = Emily ? Emily->GetComponent<NPCScript>() : nullptr)
        if (door) npc->RotateTo(door->transform()->position());
    co_await ash::WaitForSeconds{0.5f};
    co_await story::OpenDialogueRoutine(m_, &dialogObj, skipCutSceneButton);
    story::ShowDialogPanel(dialogObj, true);
    Obj player = story::Player(m_);
    // Not awaited, so Emily's first line starts while he is still turning.
    if (player && Emily) StartCoroutine(story::TurnToRoutine(player, Emily->transform()->position()));
    // The waits up to the key add up to 57.5 s; the pause and his last line bring the talk to 65
    // s.
    co_await story::LineRoutine(dialogObj, Emily, "Dialog2/Emily1", 6.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog2/Jason1", 8.5f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog2/Emily2", 11.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog2/Jason2", 8.5f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog2/Emily3", 9.5f);
    co_await story::LineRoutine(dialogObj, player, "Dialog2/Jason3", 5.5f);
    co_await story::LineRoutine(dialogObj, Emily, "Dialog2/Emily4", 8.5f);
    ShowKey(true);
    co_await ash::WaitForSeconds{1.0f};
    co_await story::LineRoutine(dialogObj, player, "Dialog2/Jason4", 6.5f);
    co_await SkipRoutine();
}

void CutSceneScript8::SkipButton() {
    // A second press must not get through: StopAllCoroutines would cut off the running SkipRoutine
    // before it had closed the scene.
    if (skipping_) return;
    // Stops more than the story, since the player's TurnToRoutine runs beside it as a coroutine of
    // its own.
    StopAllCoroutines();
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript8::SkipRoutine() {
    skipping_ = true;
    Obj player = story::Player(m_);
    story::BeginSkip(skipCutSceneButton, dialogObj, {player, Emily});
    co_await story::SkipFadeOutRoutine(m_);
    // Stopped mid-scene she may still be turning: she stands facing her door.
    if (auto* npc = Emily ? Emily->GetComponent<NPCScript>() : nullptr) {
        SetAnim(Emily, "isInteracting", false);
        // Turned only from the idle state, so that whatever else she is doing is not broken into.
        if (door && npc->state == NPCScript::State::idle) npc->RotateTo(door->transform()->position());
    }
    // After a skip before her last line the key is still hidden, so it appears here, with its
    // sound.
    ShowKey(true);
    co_await story::SkipCloseRoutine(m_, dialogObj);
    dialogObj = {};
    ash::Destroy(gameObject());
}

}  // namespace game
