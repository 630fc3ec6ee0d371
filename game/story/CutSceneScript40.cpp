/*
 * Plays the ending of the level as one long coroutine. StoryRoutine waits for the cabinet to reach
 * its place, loses the level if a zombie is past the breach line, and otherwise takes Bill over
 * from the player for the lift, the goodbye and his death. The full story and the skip button both
 * finish through PrepareTheEnd and then SkipRoutine, in that order: the first halts the zombies
 * and saves what the next level needs, the second shows the episode's end. The shared flag
 * `skipped` tells SkipRoutine whether it must still put Bill into his final pose.
 */
#include "game/story/CutSceneScript40.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/world/ElevatorScript.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript40)

void CutSceneScript40::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript40>(t)
        .Field("elevator", &CutSceneScript40::elevator)
        .Field("deads", &CutSceneScript40::deads)
        .Field("Jason", &CutSceneScript40::Jason)
        .Field("waypoint", &CutSceneScript40::waypoint)
        .Field("cabinet", &CutSceneScript40::cabinet)
        .Field("helpMenu", &CutSceneScript40::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript40::turnOffHelpToggle)
        .Field("dialogObj", &CutSceneScript40::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript40::skipCutSceneButton)
        .Field("joystick", &CutSceneScript40::joystick)
        .Event("CloseHelpButton", &CutSceneScript40::CloseHelpButton)
        .Event("SkipButton", &CutSceneScript40::SkipButton);
}

namespace {

ash::Vector3 At(const ash::Ref<ash::GameObject>& g) { return g ? g->transform()->position() : ash::Vector3::zero(); }

// Height is dropped from both points, so (0, 2, 3) and (4, 0, 0) are 5 m apart.
float FlatDistance(ash::Vector3 a, ash::Vector3 b) {
    a.y = b.y = 0;
    return ash::Vector3::Distance(a, b);
}

ash::Animator* AnimOf(ash::GameObject* g) { return g ? g->GetComponent<ash::Animator>() : nullptr; }

void SetActive(ash::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

// The first object named `name` under `root`, at any depth.
ash::GameObject* FindDeep(ash::GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    for (ash::Transform* t : root->transform()->children()) {
        if (t->gameObject()->name == name) return t->gameObject();
        // The search goes depth first: a match deep under an early child wins over a direct child
        // further down the list.
        if (ash::GameObject* g = FindDeep(t->gameObject(), name)) return g;
    }
    return nullptr;
}

// Shows only the hand-held model `index` (none for -1).
void ShowOnlyWeapon(HumanScript* h, int index) {
    for (size_t i = 0; i < h->weaponObjs.size(); ++i) SetActive(h->weaponObjs[i].Get(), static_cast<int>(i) == index);
}

// Puts an active copy of the pickup template at `index` into the scene. A missing registry, a
// short list or an empty slot gives a log line and null, and the story goes on without the pickup.
ash::GameObject* Pickup(const story::Managers& m, size_t index, ash::Vector3 at) {
    const auto* list = m.AH ? &m.AH->pickUpObjTemplates : nullptr;
    ash::GameObject* tmpl = list && list->size() > index ? (*list)[index].Get() : nullptr;
    if (!tmpl) {
        ash::Debug::Log("CutSceneScript40: no pickup template " + std::to_string(index));
        return nullptr;
    }
    // The caller's height is ignored, so a waypoint at y 0 and one at y 2 both give a pickup at
    // 0.5.
    at.y = 0.5f;
    ash::GameObject* env = ash::GameObject::Find("Enviroment");
    ash::GameObject* g = ash::Instantiate(*tmpl, at, ash::Quaternion::identity());
    if (env) g->transform()->SetParent(env->transform(), true);
    g->SetActive(true);
    return g;
}

}  // namespace

// Looked up by path on each call and not through GMS, whose player reference is cleared before the
// story is over.
ash::GameObject* CutSceneScript40::BillObj() const { return ash::GameObject::Find("Characters/PlayerBill"); }

// Null while Bill has no NPCScript; StoryRoutine adds one when it takes him over.
NPCScript* CutSceneScript40::Bill() const {
    ash::GameObject* b = BillObj();
    return b ? b->GetComponent<NPCScript>() : nullptr;
}

void CutSceneScript40::Awake() {
    m_ = story::FindManagers();
    // Help here looks at "isHelpOff" alone: the mission is explained on every arrival.
    needHelp = PrefKeys::isHelpOff.Get() == 0;
    PrefKeys::isCutSceneShowed.Set(1);
    if (!needHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript40::Start() {
    story::JoystickToBack();
    if (auto* fade = ash::GameObject::Find("Canvas/SceneFadeImage")) fade->transform()->SetAsLastSibling();
    for (const Obj& d : deads) story::PoseDead(d.Get());
    if (ash::GameObject* p = story::Player(m_)) {
        // The copy is made while the player is still untouched by the story. It stays inactive
        // until the very end, when SkipRoutine hands it to GMS as the player in place of the dead
        // Bill.
        fakeBill = ash::Instantiate(*p, ash::Vector3{-20, 0, 0}, p->transform()->rotation());
        fakeBill->name = "FakeBill";
        fakeBill->SetActive(false);
        // Set after the copy is made, so fakeBill keeps the original value.
        if (auto* h = p->GetComponent<HumanScript>()) h->shoeNoise = 0.0f;
    }
    SetActive(ash::GameObject::Find("Canvas/AlcoholButton"), false);
    // The lift's doors are jammed: stepping on its call mat does nothing; Bill pries them open.
    if (auto* e = elevator ? elevator->GetComponentInChildren<ElevatorScript>() : nullptr) e->isBusy = true;
    if (needHelp) {
        story::PrepareHelp(m_);
        StartCoroutine(story::HelpRoutine(helpMenu));
    }
    StartCoroutine(StoryRoutine());
}

// Unlike in level 4, this object must outlive the panel, because StoryRoutine runs on it.
void CutSceneScript40::CloseHelpButton() { story::CloseHelp(m_, helpMenu, turnOffHelpToggle); }

ash::Routine CutSceneScript40::StoryRoutine() {
    // The size test covers the indices 0 to 4 read below. An empty entry inside the list still
    // passes, and At then gives the origin for it.
    if (waypoint.size() < 5 || !cabinet) {
        ash::Debug::Log("CutSceneScript40: the cabinet or one of the five waypoints is missing; no story");
        co_return;
    }
    // A cabinet 0.03 m off in x and 0.04 m off in z is 0.05 m away and counts as in place. A
    // cabinet that no longer exists ends the wait too, which would otherwise last for ever.
    co_await ash::WaitUntil{[this] { return !cabinet || FlatDistance(At(cabinet), At(waypoint[0])) <= kCabinetInPlace; }};
    ash::GameObject* player = story::Player(m_);
    if (ash::Animator* a = AnimOf(player)) {
        a->SetBool("isWalking", false);
        a->SetBool("isRunning", false);
    }
    // This is a single look at the moment the wait ends: a zombie at z 4.5 loses the level, one at
    // 4.0 does not, and nobody is tested again later in the story.
    if (m_.GMS)
        for (const Obj& z : m_.GMS->zombieList)
            if (z && z->transform()->position().z > kBreachZ) {
                AssetsHolder* ah = m_.AH.Get();
                SetActive(ah ? ah->attackButtonObj.Get() : nullptr, false);
                SetActive(ash::GameObject::Find("Canvas/FixedJoystick"), false);
                SetActive(ash::GameObject::Find("Canvas/WeaponButton"), false);
                SetActive(ah ? ah->noRunToggleObj.Get() : nullptr, false);
                if (m_.GMH) m_.GMH->RestartMenuButton("lost");
                co_return;
            }

    // Input goes off before the fade, and Bill is moved and rebuilt only after the second that
    // follows, so that the change is covered by the fade.
    if (m_.GMS) m_.GMS->disableInput = true;
    story::FreezePlayer(m_);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (!dialogObj) dialogObj = story::MakeDialogMenu(m_);
    if (auto* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    // Bill is the story's from here: his player control off, an agent and a walker's mind on.
    ash::GameObject* bill = BillObj();
    if (!bill) co_return;
    bill->transform()->SetPosition(At(waypoint[1]));
    if (auto* rb = bill->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    // Disabled but not removed: its models, collider and animator are copied to the NPCScript
    // below, and haveMagnumSilencer is still read at the shot and in PrepareTheEnd.
    if (auto* ps = bill->GetComponent<PlayerScript>()) ps->SetEnabled(false);
    auto* agent = bill->GetComponent<ash::NavMeshAgent>();
    // These settings go only to a newly added agent; one that Bill already has keeps its own.
    if (!agent) {
        agent = bill->AddComponent<ash::NavMeshAgent>();
        agent->speed = 1.5f;
        agent->radius = 0.3f;
        agent->height = 1.8f;
        agent->acceleration = 8.0f;
    }
    agent->SetEnabled(true);
    NPCScript* npc = bill->GetComponent<NPCScript>();
    if (!npc) npc = bill->AddComponent<NPCScript>();
    npc->SetEnabled(true);
    npc->humanName = "Bill";
    // The walker takes over the player's own models, so this must come before ShowOnlyWeapon,
    // which goes through npc->weaponObjs and would switch nothing on an empty list.
    if (auto* ps = bill->GetComponent<PlayerScript>()) npc->weaponObjs = ps->weaponObjs, npc->headObj = ps->headObj,
                                                        npc->mainCollider = ps->mainCollider, npc->anim = ps->anim;
    npc->weapon = HumanScript::Weapon::Crowbar;
    ShowOnlyWeapon(npc, 1);
    npc->ChangeAnimations();
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};

    // Up to the lift; the skip button from here on.
    co_await ash::NextFrame{};  // the walker's first frame: its agent set up
    npc = Bill();
    if (!npc) co_return;
    npc->shoeNoise = 0.0f;
    npc->NPCMoveTo(At(waypoint[2]), "isWalking");
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    // Also true when Bill or his NPCScript is gone, so the waits below end instead of hanging;
    // that is why npc is fetched and tested again after them.
    auto idle = [this] {
        NPCScript* n = Bill();
        return !n || n->state == NPCScript::State::idle;
    };
    co_await ash::NextFrame{};
    co_await ash::WaitUntil{idle};
    if ((npc = Bill())) npc->RotateTo(At(waypoint[3]));
    co_await ash::WaitUntil{idle};
    if (ash::Animator* a = AnimOf(BillObj())) a->SetBool("isInteracting", true);
    co_await ash::WaitForSeconds{1.5f};
    SoundManager* sm = SoundManager::instance();
    if (sm && sm->elevatorSounds.size() > 5) sm->PlaySingle(1.0f, sm->elevatorSounds[5]);
    co_await ash::WaitForSeconds{1.0f};
    ash::GameObject* doorL = FindDeep(elevator.Get(), "ElevatorDoorL");
    ash::GameObject* doorR = FindDeep(elevator.Get(), "ElevatorDoorR");
    // Moves each leaf by d along its local x, the left one to minus and the right one to plus. The
    // steps add up: 0.06, 0.08 and 0.1 leave each leaf 0.24 from where it began.
    auto pry = [&](float d) {
        for (auto [door, sign] : {std::pair{doorL, -1.0f}, std::pair{doorR, 1.0f}}) {
            if (!door) continue;
            ash::Vector3 p = door->transform()->localPosition();
            p.x += sign * d;
            door->transform()->SetLocalPosition(p);
        }
    };
    // Counted from the start of the sound, the three pulls come at 1 s, 4.15 s and 6.45 s.
    // Changing one wait moves all the later pulls against the sound.
    pry(0.06f);
    co_await ash::WaitForSeconds{3.15f};
    pry(0.08f);
    co_await ash::WaitForSeconds{2.3f};
    pry(0.1f);
    SetActive(FindDeep(elevator.Get(), "Roof"), false);
    if ((npc = Bill())) npc->ChangeWeaponNPC();
    if (ash::Animator* a = AnimOf(BillObj())) a->SetBool("isInteracting", false);
    co_await ash::WaitForSeconds{1.5f};

    // The goodbye.
    story::ShowDialogPanel(dialogObj, true);
    Obj billRef = BillObj();
    co_await story::LineRoutine(dialogObj, billRef, "Dialog6/Bill1", 5.0f);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog6/Jason1", 6.0f);
    co_await story::LineRoutine(dialogObj, billRef, "Dialog6/Bill2", 8.0f);
    // The model in his hand goes off and the pickup appears with no wait between them, so the
    // crowbar is not seen in both places.
    if ((npc = Bill()) && npc->weaponObjs.size() > 1) SetActive(npc->weaponObjs[1].Get(), false);
    Pickup(m_, 17, At(waypoint[3]));
    co_await ash::WaitForSeconds{2.0f};
    co_await story::LineRoutine(dialogObj, billRef, "Dialog6/Bill3", 7.0f);
    story::StopTalking(billRef);
    story::ShowDialogPanel(dialogObj, false);
    co_await ash::WaitForSeconds{0.7f};
    if ((npc = Bill())) {
        // The weapon value and the visible model are separate, so both are set here: model 3 goes
        // with the revolver as model 1 does with the crowbar.
        npc->weapon = HumanScript::Weapon::Revolver;
        ShowOnlyWeapon(npc, 3);
        npc->NPCMoveTo(At(waypoint[4]), "isWalking");
    }
    co_await ash::WaitForSeconds{2.0f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, Jason, "Dialog6/Jason2", 1.5f);
    story::StopTalking(Jason);

    // The end of Bill.
    co_await ash::WaitUntil{idle};
    if ((npc = Bill())) npc->RotateTo(At(waypoint[3]));
    co_await ash::WaitUntil{idle};
    co_await ash::WaitForSeconds{2.7f};
    npc = Bill();
    if (!npc) co_return;
    // Needs no null test: Bill() has just found a component on this very object.
    ash::GameObject* billObj = BillObj();
    auto* ps = billObj->GetComponent<PlayerScript>();
    // Sound 4 is for a revolver with the silencer and sound 0 for one without; the one size test
    // covers both indices.
    if (sm && sm->gunsSounds.size() > 4) sm->PlaySingle(1.0f, sm->gunsSounds[ps && ps->haveMagnumSilencer ? 4 : 0]);
    SetActive(npc->headObj.Get(), false);
    if (ash::GameObject* fx = m_.AH ? m_.AH->headShotParticle.Get() : nullptr)
        ash::Destroy(ash::Instantiate(*fx, billObj->transform()->position() + ash::Vector3{0, 0.95f, 0},
                                      ash::Quaternion::identity()),
                     3.0f);
    co_await ash::WaitForSeconds{0.2f};
    // GMS has no player from here until SkipRoutine gives it fakeBill. The steps below still reach
    // Bill because they find him by path.
    if (m_.GMS) m_.GMS->player = {};
    if ((npc = Bill())) {
        if (auto* c = npc->mainCollider.Get()) c->SetEnabled(false);
        if (auto* rb = BillObj()->GetComponent<ash::Rigidbody>()) rb->SetKinematic(true);
        // Bill carries two scripts by now, each with its own isDead, so both are marked.
        npc->isDead = true;
        if (auto* player = BillObj()->GetComponent<PlayerScript>()) player->isDead = true;
        if (ash::Animator* a = AnimOf(BillObj())) a->SetTrigger("death C");
    }
    co_await ash::WaitForSeconds{2.0f};
    PrepareTheEnd();
    co_await ash::WaitForSeconds{5.5f};
    // `skipped` is false on this path, so SkipRoutine leaves Bill as he fell and only fades and
    // shows the end.
    co_await SkipRoutine();
}

void CutSceneScript40::PrepareTheEnd() {
    // The skip button can still be pressed in the 5.5 s after the story has made this call; the
    // second call must not restart the music or write the values again.
    if (ending_) return;
    ending_ = true;
    if (m_.GMS)
        for (const Obj& z : m_.GMS->zombieList) {
            ZombieScript* zs = z ? z->GetComponent<ZombieScript>() : nullptr;
            if (!zs) continue;
            // The agent and the animator are components of their own, so they are halted as well
            // as the script, which is switched off last because the calls before it go through it.
            zs->StopAgent(true);
            zs->StopAllMovingAnims();
            if (ash::Animator* a = AnimOf(z.Get())) a->SetEnabled(false);
            zs->SetEnabled(false);
        }
    if (SoundManager* sm = SoundManager::instance(); sm && sm->musicSounds.size() > 2)
        sm->PlayMusic(0.8f, sm->musicSounds[2]);
    // Bill's last rounds (one went on himself) and his silencer go to Jason on the next floor.
    ash::GameObject* bill = BillObj();
    HumanScript* h = bill ? bill->GetComponent<HumanScript>() : nullptr;
    auto* ps = bill ? bill->GetComponent<PlayerScript>() : nullptr;
    // Never below zero: 5 rounds give 4, 1 gives 0, and 0 or an empty list gives 0 as well.
    const int rounds = h && !h->bullets.empty() ? std::max(0, h->bullets[0] - 1) : 0;
    // Whatever their names say, these two keys carry the rounds and the silencer to level 41,
    // which loads the first into the revolver lying there and starts its silencer watch when the
    // second is 1.
    PrefKeys::shadersQuality.Set(rounds);
    PrefKeys::shadersQuality2.Set(ps && ps->haveMagnumSilencer ? 1 : 0);
    PrefKeys::Flush();
}

void CutSceneScript40::SkipButton() {
    if (skipped) return;
    // Set before anything else: it turns away a second press, and SkipRoutine reads it to decide
    // whether to pose Bill.
    skipped = true;
    // The story does this only after the shot, which a skip may come before.
    if (m_.GMS) m_.GMS->player = {};
    if (SoundManager* sm = SoundManager::instance())
        if (ash::AudioSource* s = sm->soundSource.Get()) s->Stop();
    // Must come before SkipRoutine is started, or it would stop that one too. The help routine, if
    // it still runs, ends here as well.
    StopAllCoroutines();
    PrepareTheEnd();
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript40::SkipRoutine() {
    story::BeginSkip(skipCutSceneButton, dialogObj, {BillObj(), Jason});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (ash::GameObject* bill = skipped ? BillObj() : nullptr) {
        // Where the story would have left him: at his last spot, facing the lift, the revolver by him.
        bill->transform()->SetPosition(At(waypoint.size() > 4 ? waypoint[4] : Obj{}));
        if (waypoint.size() > 3) {
            ash::Vector3 to = At(waypoint[3]) - bill->transform()->position();
            to.y = 0;
            // With less than 1 mm between the two points (1e-6 squared) there is no direction to
            // turn to, and he keeps the rotation he has.
            if (to.sqrMagnitude() > 1e-6f) bill->transform()->SetRotation(ash::Quaternion::LookRotation(to.normalized()));
        }
        if (auto* ps = bill->GetComponent<PlayerScript>()) ps->SetEnabled(false);
        if (auto* npc = bill->GetComponent<NPCScript>()) npc->SetEnabled(false);
        if (auto* agent = bill->GetComponent<ash::NavMeshAgent>()) agent->SetEnabled(false);
        if (auto* h = bill->GetComponent<HumanScript>()) {
            h->isDead = true;
            if (auto* c = h->mainCollider.Get()) c->SetEnabled(false);
            SetActive(h->headObj.Get(), false);
        }
        if (auto* rb = bill->GetComponent<ash::Rigidbody>()) {
            rb->SetVelocity(ash::Vector3::zero());
            rb->SetKinematic(true);
        }
        if (ash::Animator* a = AnimOf(bill)) {
            a->SetBool("isWalking", false);
            a->SetBool("isRunning", false);
            a->Play("Death C", 0, 1.0f);
        }
        // right() follows his rotation, so the turn towards the lift has to be made first for the
        // revolver to lie on the proper side.
        ash::Vector3 beside = bill->transform()->position() + bill->transform()->right() * 0.6f;
        Pickup(m_, 19, beside);
    }
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    // Must come before the episode's end is shown, since GMS's player was cleared at Bill's death
    // or by the skip.
    if (m_.GMS) m_.GMS->player = fakeBill;
    story::ShowEpisodeEnd(m_, 2);
}

}  // namespace game
