/*
 * Stages a power cut and two strands of story after it. StoryRoutine cuts the light, sends both
 * survivors walking and waits for the zombie's chase, then starts FightWatch beside itself and
 * awaits EscapeRoutine to its end. Start marks the lift busy; if the escape fails, ReleaseLift may
 * free it, and if it succeeds the lift closes with the nurse inside. Characters can die, turn or
 * be destroyed during a wait, so the routines look them up again afterwards instead of keeping
 * pointers to them.
 */
#include "game/story/CutSceneScript49.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/story/StoryElevator.h"
#include "game/story/StorySteps.h"
#include "game/world/ElevatorScript.h"
#include "game/world/WorldHooks.h"
#include "game/zombies/ZombieScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript49)

void CutSceneScript49::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript49>(t)
        .Field("elevator", &CutSceneScript49::elevator)
        .Field("survivors", &CutSceneScript49::survivors)
        .Field("waypoints", &CutSceneScript49::waypoints)
        .Field("workerFlashlight", &CutSceneScript49::workerFlashlight)
        .Field("swatZombie", &CutSceneScript49::swatZombie);
}

namespace {

// A null reference gives the origin, so callers can ask for a position without a check of their
// own.
ash::Vector3 At(const ash::Ref<ash::GameObject>& g) { return g ? g->transform()->position() : ash::Vector3::zero(); }

// Distance on the floor plane, height ignored: from (0, 0, 0) to (3, 5, 4) it is 5.
float Flat(ash::Vector3 a, ash::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

NPCScript* NpcOf(const ash::Ref<ash::GameObject>& g) { return g ? g->GetComponent<NPCScript>() : nullptr; }

}  // namespace

void CutSceneScript49::Start() {
    // Later code indexes survivors 0 and 1 and waypoints 0 to 2 without testing the sizes, so they
    // are checked here. The check also comes before the lift is marked busy: a level set up
    // incompletely keeps its lift in use.
    if (survivors.size() < 2 || waypoints.size() < 3 || !NpcOf(survivors[0]) || !NpcOf(survivors[1])) {
        ash::Debug::Log("CutSceneScript49: two survivors and three waypoints are needed; no story");
        return;
    }
    // The worker can hurt nothing: his blows only hold the zombie off.
    NPCScript* worker = NpcOf(survivors[0]);
    worker->critChance = 0.0f;
    worker->attackPower = 0.0f;
    // The lift is the nurse's: its call mat does nothing until it has gone with her (or she is
    // out of the story), so nobody rides off before her.
    if (ElevatorScript* e = story::ElevatorOf(elevator)) e->isBusy = true;
    StartCoroutine(StoryRoutine());
}

// Called once, by StoryRoutine. The light changes even without a game manager; only the light mode
// and the waking of the zombies depend on one.
void CutSceneScript49::PowerFails() {
    story::Managers m = story::FindManagers();
    if (SoundManager* sm = SoundManager::instance(); sm && sm->toggleSounds.size() > 1) sm->PlaySingle(1.0f, sm->toggleSounds[1]);
    WorldHooks::Get().AddNoiseObjectToList(survivors[0].Get(), 1.0f);
    const ash::Color dim(0.21f, 0.23f, 0.26f, 1.0f);
    ash::RenderSettings::ambientLight = dim;
    if (ash::GameObject* sun = m.AH ? m.AH->directionalLight.Get() : nullptr) {
        sun->SetActive(true);
        if (auto* l = sun->GetComponent<ash::Light>()) {
            l->color = ash::Color(0.93f, 0.45f, 0.45f, 1.0f);
            // The scene's ambient is the whole of the sky light now: the sun's own would wash the red out.
            l->ambient = ash::Color(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    if (!m.GMS) return;
    m.GMS->lightMode = 2;
    for (const Obj& z : m.GMS->zombieList) {
        auto* zs = z ? z->GetComponent<ZombieScript>() : nullptr;
        // Only zombies told to stand still are set going; the others are left as they are.
        if (!zs || !zs->stayIdle) continue;
        zs->ResumeRoute();
    }
}

// With kPowerCut at 1.7 the steps fall at about 1.7 s (power), 2.9 s (flashlight gone), 3.9 s
// (worker walks) and 4.2 s (nurse walks).
ash::Routine CutSceneScript49::StoryRoutine() {
    co_await ash::WaitForSeconds{kPowerCut};
    PowerFails();
    co_await ash::WaitForSeconds{1.2f};
    if (workerFlashlight) ash::Destroy(workerFlashlight.Get());
    co_await ash::WaitForSeconds{1.0f};
    if (NPCScript* w = NpcOf(survivors[0]); w && !w->isDead) w->NPCMoveTo(At(waypoints[2]), "isWalking");
    co_await ash::WaitForSeconds{0.3f};
    if (NPCScript* n = NpcOf(survivors[1]); n && !n->isDead) n->NPCMoveTo(At(waypoints[2]), "isWalking");
    // Should the SWAT zombie never go for them, the story stops there and the lift is let go.
    for (float waited = 0; !SwatChasesOrGone(); waited += ash::Time::deltaTime) {
        if (waited > kChaseWait) {
            ash::Debug::Log("CutSceneScript49: the SWAT zombie never gave chase; the lift is free");
            ReleaseLift();
            co_return;
        }
        co_await ash::NextFrame{};
    }
    co_await ash::WaitForSeconds{0.1f};
    // The worker is sent to where the zombie stands at this moment; the position is read once and
    // not updated here.
    if (NPCScript* w = NpcOf(survivors[0]); w && !w->isDead && swatZombie) w->NPCMoveTo(At(swatZombie), "isRunning");
    // Started without awaiting it, so that the fight and the escape run at the same time.
    // EscapeRoutine is awaited, which makes escaped_ final by the time it is tested below.
    StartCoroutine(FightWatch());
    co_await ash::WaitForSeconds{0.7f};
    co_await EscapeRoutine();
    if (!escaped_) ReleaseLift();
}

void CutSceneScript49::ReleaseLift() {
    // The flag is cleared only for a lift that is not opened and is fully closed; in any other
    // state isBusy stays as it is.
    if (ElevatorScript* e = story::ElevatorOf(elevator); e && !e->opened && e->realClosed) e->isBusy = false;
}

NPCScript* CutSceneScript49::Worker() const { return survivors.empty() ? nullptr : NpcOf(survivors[0]); }

// A zombie that is missing, dead or without its script can never give chase, so it ends the wait
// at once and the story goes on to the escape.
bool CutSceneScript49::SwatChasesOrGone() const {
    auto* z = swatZombie ? swatZombie->GetComponent<ZombieScript>() : nullptr;
    return !z || z->isDead || z->state == ZombieScript::State::chase;
}

NPCScript* CutSceneScript49::Nurse() const { return survivors.size() > 1 ? NpcOf(survivors[1]) : nullptr; }

// She is out of the story once dead, held or gone.
bool CutSceneScript49::NurseGone() const {
    NPCScript* n = Nurse();
    return !n || n->isDead || n->attacked;
}

// NurseGone is asked again after the waits because Nurse() may be null by then. Each co_return
// comes before escaped_ is set, so giving up at any point leads StoryRoutine to ReleaseLift.
ash::Routine CutSceneScript49::EscapeRoutine() {
    if (NurseGone()) co_return;
    HumanHost::Get().PlayRandomSound("womanScreamSounds", 0.5f);
    // The loop after this order takes her idle state as arrival at the lift.
    Nurse()->NPCMoveTo(At(waypoints[0]), "isRunPanicking");
    while (!NurseGone() && Nurse()->state != NPCScript::State::idle) co_await ash::NextFrame{};
    if (NurseGone() || !story::ElevatorOf(elevator)) co_return;
    Nurse()->RotateTo(story::ElevatorOf(elevator)->transform()->position());
    co_await ash::WaitForSeconds{0.5f};
    if (NurseGone()) co_return;
    if (ash::Animator* a = Nurse()->anim.Get()) a->SetBool("isInteracting", true);
    co_await ash::WaitForSeconds{0.7f};
    if (NurseGone()) co_return;
    if (ash::Animator* a = Nurse()->anim.Get()) a->SetBool("isInteracting", false);
    // The door routine runs on the lift and is not awaited, so the loop below can watch the opened
    // flag and still notice if the nurse is lost.
    if (ElevatorScript* lift = story::ElevatorOf(elevator)) lift->StartCoroutine(lift->DoorsOpen(0.0f));
    while (!NurseGone() && story::ElevatorOf(elevator) && !story::ElevatorOf(elevator)->opened) co_await ash::NextFrame{};
    co_await ash::WaitForSeconds{0.3f};
    if (NurseGone()) co_return;
    Nurse()->NPCMoveTo(At(waypoints[1]), "isRunPanicking");
    co_await ash::WaitForSeconds{1.2f};
    if (NurseGone()) co_return;
    // If she is not in the running animation 1.2 s after the order, the order is given once more.
    if (ash::Animator* a = Nurse()->anim.Get(); a && !a->GetCurrentAnimatorStateInfo(0).IsName("Run Panicking"))
        Nurse()->NPCMoveTo(At(waypoints[1]), "isRunPanicking");
    while (!NurseGone() && Flat(Nurse()->transform()->position(), At(waypoints[1])) > 0.5f) co_await ash::NextFrame{};
    // The loop ends either because she is lost or because she is within 0.5 of the cabin point on
    // the floor plane; this test tells the two apart.
    if (NurseGone()) co_return;
    ElevatorScript* e = story::ElevatorOf(elevator);
    if (!e) co_return;
    // From here the escape counts as done, even though the doors are still open, so StoryRoutine
    // will not release the lift.
    escaped_ = true;
    e->isBusy = true;
    e->pressedByPlayer = true;
    e->PlayButton();
    e->StartCoroutine(e->DoorsClose(0.0f));
    story::Managers m = story::FindManagers();
    if (m.GMS) {
        auto& list = m.GMS->humanList;
        ash::GameObject* nurse = survivors[1].Get();
        // Removes every entry that is the nurse. She leaves the list now, while her object lives
        // on until the doors have closed.
        list.erase(std::remove_if(list.begin(), list.end(), [nurse](const Obj& h) { return h.Get() == nurse; }), list.end());
    }
    // She rides away with the cabin: gone from the floor once the doors hide her.
    while (story::ElevatorOf(elevator) && !story::ElevatorOf(elevator)->realClosed) co_await ash::NextFrame{};
    if (survivors[1]) ash::Destroy(survivors[1].Get());
}

// Polls the worker's animator frame by frame and gives each attack it catches an outcome, then
// waits 0.8 s, so one swing is not scored on every frame. After his death it goes on to the bat
// and to his rising as a zombie.
ash::Routine CutSceneScript49::FightWatch() {
    story::Managers m = story::FindManagers();
    while (Worker() && !Worker()->isDead) {
        ash::Animator* a = Worker()->anim.Get();
        // Without an animator the default state is only a filler: the test below checks the
        // pointer first and never asks the state for its name.
        const auto state = a ? a->GetCurrentAnimatorStateInfo(0) : ash::AnimatorStateInfo{};
        if (!a || (!state.IsName("Melee Attack A") && !state.IsName("Melee Attack B"))) {
            co_await ash::NextFrame{};
            continue;
        }
        co_await ash::WaitForSeconds{0.15f};
        if (!Worker()) co_return;
        auto* z = swatZombie ? swatZombie->GetComponent<ZombieScript>() : nullptr;
        // Even odds: below 0.5 the blow rings off with a sound and a spark, otherwise the worker
        // may win back some of his bar.
        if (ash::Random::value() < 0.5f) {
            HumanHost::Get().PlaySound("rikoshetSounds", 0, 1.0f);
            if (ash::GameObject* head = z ? z->headObj.Get() : nullptr; head && m.AH && m.AH->gunshotParticles.size() > 2 &&
                                                                        m.AH->gunshotParticles[2]) {
                ash::Transform& ht = *head->transform();
                // About 0.37 along the head's up axis and 0.56 against its right axis, so the
                // offset turns with the head.
                ash::Vector3 at = ht.position() + ht.up() / 2.7f - ht.right() / 1.8f;
                ash::GameObject* spark = ash::Instantiate(*m.AH->gunshotParticles[2].Get(), at, ash::Quaternion::identity());
                spark->SetActive(true);
                ash::Destroy(spark, 2.0f);
            }
        } else if (ash::Image* fill = Worker()->lifeFillImage.Get(); fill && fill->fillAmount > 0.1f) {
            // A fight fill of 0.4 becomes 0.55, and 0.9 is capped at 1 instead of reaching 1.05. A
            // bar showing 0.1 or less gets nothing back, so a fight nearly lost is not turned. The
            // image is set from the same value to keep the two equal.
            Worker()->fightFill = std::min(1.0f, Worker()->fightFill + kBlowRelief);
            fill->fillAmount = Worker()->fightFill;
            Worker()->SetEmoji();
        }
        co_await ash::WaitForSeconds{0.8f};
    }
    if (!Worker()) co_return;
    co_await ash::WaitForSeconds{4.0f};
    // No field refers to the bat, so it is found by its scene path; if it is absent or the
    // material list has fewer than nine entries, its look stays unchanged.
    if (ash::GameObject* bat = ash::GameObject::Find("Enviroment/BaseballBat(Clone)"); bat && m.AH && m.AH->deadCitizensMat.size() > 8)
        if (auto* r = bat->GetComponentInChildren<ash::MeshRenderer>()) r->material = m.AH->deadCitizensMat[8];
    while (survivors[0] && !survivors[0]->CompareTag("zombie")) co_await ash::NextFrame{};
    // The loop also ends when the body has been destroyed, and then there is nobody left to dress.
    if (!survivors[0]) co_return;
    co_await ash::WaitForSeconds{4.3f};
    if (auto* z = survivors[0] ? survivors[0]->GetComponent<ZombieScript>() : nullptr) {
        z->haveHelmet = true;
        z->stayIdle = true;
    }
}

}  // namespace game
