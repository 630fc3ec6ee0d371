/*
 * Plays the opening scene with the doctor and then the two help cards, or goes straight to the
 * scene's end state when it was shown before. Start moves the player away and picks the path:
 * StoryRoutine runs the dialogue and ends in SkipRoutine, which the skip button can also start
 * early. SkipRoutine lays the body out, makes sure there is a key, brings the player back, then
 * either destroys this object or hands over to HelpRoutine. From there CloseHelpButton drives
 * progress through helpCloses_, which HelpRoutine polls.
 */
#include "game/story/CutSceneScript1.h"

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/KeyDrop.h"
#include "game/ui/DialogScript.h"
#include "game/ui/Localization.h"
#include "game/ui/LocalizedText.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript1)

void CutSceneScript1::Reflect(ash::TypeInfo& t) {
    // The two Event entries expose the button handlers by name; no method here calls them
    // directly.
    ash::TypeBuilder<CutSceneScript1>(t)
        .Field("doctor", &CutSceneScript1::doctor)
        .Field("fakePlayer", &CutSceneScript1::fakePlayer)
        .Field("destroyObjs", &CutSceneScript1::destroyObjs)
        .Field("key", &CutSceneScript1::key)
        .Field("waypointsT", &CutSceneScript1::waypointsT)
        .Field("doctorPlace", &CutSceneScript1::doctorPlace)
        .Field("dialogObj", &CutSceneScript1::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript1::skipCutSceneButton)
        .Field("helpObjs", &CutSceneScript1::helpObjs)
        .Field("helpText", &CutSceneScript1::helpText)
        .Field("joystickS", &CutSceneScript1::joystickS)
        .Field("episodeText", &CutSceneScript1::episodeText)
        .Event("SkipCutSceneButton", &CutSceneScript1::SkipCutSceneButton)
        .Event("CloseHelpButton", &CutSceneScript1::CloseHelpButton);
}

namespace {

// A missing object gives the origin, so a caller that must tell the two apart tests the reference
// first, as StoryRoutine does with doctorPlace.
ash::Vector3 At(const ash::Ref<ash::GameObject>& g) { return g ? g->transform()->position() : ash::Vector3::zero(); }

// Height is ignored, so a marker above or below the floor still counts as reached: (0, 2, 0) and
// (3, 0, 4) are 5 apart. The vectors are copies, so zeroing y leaves the caller's values alone.
float FlatDistance(ash::Vector3 a, ash::Vector3 b) {
    a.y = b.y = 0;
    return ash::Vector3::Distance(a, b);
}

}  // namespace

void CutSceneScript1::Awake() {
    m_ = story::FindManagers();
    // Decided before Start, which chooses its routine by it; SkipRoutine reads it again to leave
    // out the help.
    isCutSceneShowed = story::DecideFirstRun(false).isCutSceneShowed;
}

void CutSceneScript1::Start() {
    // SkipRoutine undoes this with the same distance and opposite sign, so each path out of Start
    // has to reach it or the player stays away.
    MovePlayer(-kOutOfScene);
    dialogObj = story::MakeDialogMenu(m_);
    story::JoystickToBack();
    PrefKeys::SetRnd(1, 0);
    PrefKeys::Flush();
    StartCoroutine(story::EpisodeCaptionRoutine(episodeText, 1));
    if (isCutSceneShowed) StartCoroutine(SkipRoutine(false));
    else cor_ = StartCoroutine(StoryRoutine());
}

// While out of the scene the survivor hangs still: there is no floor under him out there.
void CutSceneScript1::MovePlayer(float dx) {
    ash::GameObject* p = story::Player(m_);
    if (!p) return;
    ash::Vector3 pos = p->transform()->position();
    pos.x += dx;
    // The sign of dx carries the direction: negative takes the player out and makes the body
    // kinematic, positive brings him back at height 0 with physics on. With a shift of 100, x goes
    // from 5 to -95 and back to 5.
    if (dx > 0) pos.y = 0;
    p->transform()->SetPosition(pos);
    if (auto* rb = p->GetComponent<ash::Rigidbody>()) {
        rb->SetVelocity(ash::Vector3::zero());
        rb->SetKinematic(dx < 0);
    }
}

ash::Routine CutSceneScript1::StoryRoutine() {
    story::FreezePlayer(m_);
    auto* npc = doctor ? doctor->GetComponent<NPCScript>() : nullptr;
    // The move order below goes through the NPC's agent, so it waits until that is set; a missing
    // doctor or NPCScript ends the wait too, so the story can't hang here.
    co_await ash::WaitUntil{[this] {
        auto* n = doctor ? doctor->GetComponent<NPCScript>() : nullptr;
        return !n || n->agent;
    }};
    npc = doctor ? doctor->GetComponent<NPCScript>() : nullptr;
    if (npc && doctorPlace) npc->NPCMoveTo(At(doctorPlace), "isRunning");
    // The stick has set itself up after its first frame.
    co_await ash::NextFrame{};
    if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    co_await ash::WaitForSeconds{0.5f};
    // The talk starts when the doctor comes within 1 unit of the first waypoint, not when he
    // arrives at doctorPlace. The empty test must come before the [0] access.
    co_await ash::WaitUntil{[this] {
        return !doctor || waypointsT.empty() || FlatDistance(At(doctor), At(waypointsT[0])) <= 1.0f;
    }};
    story::ShowDialogPanel(dialogObj, true);
    Obj player = story::Player(m_);
    co_await story::LineRoutine(dialogObj, player, "Dialog1/Jason1", 6.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog1/Jason2", 1.0f);
    // Looked up again, since the doctor may have gone during the waits and the earlier pointer
    // would then dangle.
    npc = doctor ? doctor->GetComponent<NPCScript>() : nullptr;
    if (npc) {
        if (ash::NavMeshAgent* a = npc->agent.Get()) a->speed = npc->defaultNMSpeed;
        // He turns to fakePlayer because Start has moved the real player out of the scene.
        npc->RotateTo(At(fakePlayer));
    }
    co_await ash::WaitUntil{[this] {
        auto* n = doctor ? doctor->GetComponent<NPCScript>() : nullptr;
        return !n || n->state == NPCScript::State::idle;
    }};
    co_await ash::WaitForSeconds{1.0f};
    co_await story::LineRoutine(dialogObj, doctor, "Dialog1/Doctor1", 7.0f);
    co_await story::LineRoutine(dialogObj, doctor, "Dialog1/Doctor2", 6.0f);
    co_await story::LineRoutine(dialogObj, player, "Dialog1/Jason3", 5.5f);
    co_await story::LineRoutine(dialogObj, doctor, "Dialog1/Doctor3", 6.5f);
    co_await story::LineRoutine(dialogObj, doctor, "Dialog1/Doctor4", 1.0f);
    story::StopTalking(doctor);
    if (auto* a = doctor ? doctor->GetComponent<ash::Animator>() : nullptr) a->SetTrigger("death C old");
    co_await ash::WaitForSeconds{1.5f};
    HumanHost::Get().PlayRandomSound("bodyFallSounds", 1.0f);
    co_await ash::WaitForSeconds{1.0f};
    story::ShowDialogPanel(dialogObj, false);
    co_await ash::WaitForSeconds{1.0f};
    // Storing the key here is what keeps SkipRoutine, awaited next, from dropping a second one.
    if (doctor) key = DropKey(At(doctor));
    co_await ash::WaitForSeconds{2.0f};
    co_await SkipRoutine(true);
}

void CutSceneScript1::SkipCutSceneButton() {
    // SkipRoutine also runs at the natural end of the story; without this test a late press would
    // stop it halfway, perhaps with the screen faded out, and start it over.
    if (skipping_) return;
    StopAllCoroutines();
    StartCoroutine(SkipRoutine(true));
}

// Can follow StoryRoutine from any point, so it sets the whole end state itself and assumes
// nothing about how far the scene got. With firstRun it fades and waits three times for 1 second;
// without it no wait is reached before the help decision.
ash::Routine CutSceneScript1::SkipRoutine(bool firstRun) {
    skipping_ = true;
    Obj player = story::Player(m_);
    story::BeginSkip(skipCutSceneButton, dialogObj, {player, doctor});
    if (firstRun) {
        if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
        // Gives the fade a second before objects vanish and the doctor jumps to his place.
        co_await ash::WaitForSeconds{1.0f};
    }
    for (const Obj& o : destroyObjs)
        if (o) ash::Destroy(o.Get());
    if (auto* h = doctor ? doctor->GetComponent<HumanScript>() : nullptr) {
        if (doctorPlace) {
            doctor->transform()->SetPosition(At(doctorPlace));
            doctor->transform()->SetRotation(doctorPlace->transform()->rotation());
        }
        h->isDead = true;
        // Without its capsule the body would drop through the floor: it lies where it is put.
        if (auto* rb = doctor->GetComponent<ash::Rigidbody>()) {
            rb->SetVelocity(ash::Vector3::zero());
            rb->SetKinematic(true);
        }
        if (auto* c = h->mainCollider.Get()) c->SetEnabled(false);
        auto* agent = doctor->GetComponent<ash::NavMeshAgent>();
        if (agent) agent->SetEnabled(false);
        if (auto* npc = doctor->GetComponent<NPCScript>()) npc->state = NPCScript::State::idle;
        if (auto* a = doctor->GetComponent<ash::Animator>()) {
            a->SetBool("isRunning", false);
            a->SetBool("isWalking", false);
            a->Play("Death C", 0, 1.0f);
        }
        if (agent) agent->SetEnabled(true);
        if (agent) agent->isStopped = true;
        story::MarkJustKilled(doctor.Get(), 2);
    }
    if (firstRun) co_await ash::WaitForSeconds{1.0f};
    // Only needed when the scene was cut before the doctor's key fell; he has been moved by now,
    // so it lands where the body lies.
    if (!key && doctor) key = DropKey(At(doctor));
    MovePlayer(kOutOfScene);
    story::EndSkip(dialogObj);
    dialogObj = {};
    const bool helpOff = PrefKeys::isHelpOff.Get() == 1;
    if (firstRun) {
        // Locks the buttons before the picture returns, so nothing can be pressed between the fade
        // and the first help card. With help off there is no card whose closing would unlock them,
        // so they are left alone.
        if (!helpOff) SetObjectsActive2(false);
        if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
        co_await ash::WaitForSeconds{1.0f};
    }
    // Nothing is left to show, so input is handed back here and the script's own object goes;
    // otherwise CloseHelpButton does both later.
    if (helpOff || isCutSceneShowed) {
        for (const Obj& o : helpObjs)
            if (o) ash::Destroy(o.Get());
        if (m_.GMS) m_.GMS->disableInput = false;
        ash::Destroy(gameObject());
        co_return;
    }
    co_await HelpRoutine();
}

void CutSceneScript1::SetHelp(const char* textKey, bool tapPicture) {
    if (ash::Text* t = helpText.Get()) {
        if (auto* lt = t->gameObject()->GetComponent<LocalizedText>()) {
            // The key is changed rather than the text alone, because a later Refresh would
            // otherwise bring the old text back.
            lt->key = textKey;
            lt->Refresh();
        } else {
            t->text = Txt(textKey);
        }
    }
    ash::GameObject* panel = helpObjs.empty() ? nullptr : helpObjs[0].Get();
    if (!panel) return;
    // The same card serves both helps: exactly one of the two pictures is shown, KeyExit for the
    // first and Tap for the second.
    if (ash::Transform* p = panel->transform()->Find("Card/Picture/KeyExit")) p->gameObject()->SetActive(!tapPicture);
    if (ash::Transform* p = panel->transform()->Find("Card/Picture/Tap")) p->gameObject()->SetActive(tapPicture);
}

ash::Routine CutSceneScript1::HelpRoutine() {
    // Game time stands still while a card is open; CloseHelpButton sets it running again.
    ash::Time::timeScale = 0.0f;
    SetHelp("Help/GetOutQuickly!", false);
    for (const Obj& o : helpObjs)
        if (o) o->SetActive(true);
    // The second card needs both the first one closed and the player within 1 unit of the second
    // waypoint, so standing there already doesn't replace an unread card.
    co_await ash::WaitUntil{[this] {
        ash::GameObject* p = story::Player(m_);
        return helpCloses_ > 0 && p && waypointsT.size() > 1 && waypointsT[1] &&
               FlatDistance(p->transform()->position(), At(waypointsT[1])) <= 1.0f;
    }};
    ash::Time::timeScale = 0.0f;
    SetObjectsActive2(false);
    story::FreezePlayer(m_);
    SetHelp("Help/TapForInfo", true);
    if (!helpObjs.empty() && helpObjs[0]) helpObjs[0]->SetActive(true);
}

void CutSceneScript1::CloseHelpButton() {
    SetObjectsActive2(true);
    if (!helpObjs.empty() && helpObjs[0]) helpObjs[0]->SetActive(false);
    ash::Time::timeScale = 1.0f;
    // The first close makes the count 1: the extra help objects go, but element 0 stays because
    // HelpRoutine shows it again. The second close makes it 2 and destroys this object, ending the
    // script.
    if (++helpCloses_ == 1) {
        for (size_t i = 1; i < helpObjs.size(); ++i)
            if (helpObjs[i]) ash::Destroy(helpObjs[i].Get());
    } else {
        ash::Destroy(gameObject());
    }
}

// Locks or unlocks the menu and action buttons together with the manager's isMenu and
// disableInput, so the two sides can't drift apart. Each false call in the help sequence is paired
// with a true one from CloseHelpButton.
void CutSceneScript1::SetObjectsActive2(bool isOn) {
    AssetsHolder* ah = m_.AH.Get();
    auto button = [&](ash::GameObject* g) {
        if (!g) return;
        if (auto* b = g->GetComponent<ash::Button>()) b->SetEnabled(isOn);
        if (auto* t = g->GetComponent<ash::Toggle>()) t->SetEnabled(isOn);
    };
    if (ah) {
        button(ah->mainMenuButton.Get());
        button(ah->restartMenuButton.Get());
        button(ah->equipmentMenuButton.Get());
        button(ah->shopMenuButton.Get());
        button(ah->attackButtonObj.Get());
        button(ash::GameObject::Find("Canvas/WeaponButton"));
        button(ah->noRunToggleObj.Get());
        if (ash::GameObject* attack = ah->attackButtonObj.Get())
            if (auto* img = attack->GetComponent<ash::Image>()) {
                // Our button is drawn in its own colour, not tinted from white: that colour comes back.
                if (!isOn && !attackTinted_) {
                    attackColour_ = img->color;
                    img->color = ash::Color(0.15f, 0.85f, 0.19f, 1.0f);
                    attackTinted_ = true;
                } else if (isOn && attackTinted_) {
                    img->color = attackColour_;
                    attackTinted_ = false;
                }
            }
    }
    if (m_.GMS) {
        m_.GMS->isMenu = !isOn;
        m_.GMS->disableInput = !isOn;
    }
}

}  // namespace game
