/*
 * Runs an elevator's doors as coroutines that hand over to each other. A caller sets isBusy and
 * starts DoorsOpen or DoorsClose; each moves both leaves frame by frame from where they stand, and
 * the one that reaches its end releases isBusy. A full opening starts AutoClose, a full closing
 * starts CheckIsPathValid, and an interrupted or blocked movement starts its opposite with isBusy
 * still held. The opened flag is both result and stop signal: DoorsOpen quits when it is true,
 * DoorsClose when it is false.
 */
#include "game/world/ElevatorScript.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManagerScript.h"
#include "game/world/WorldHooks.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

ASH_DEFINE_COMPONENT(ElevatorDoorScript)
ASH_DEFINE_COMPONENT(ElevatorScript)

void ElevatorDoorScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ElevatorDoorScript>(t).Field("touched", &ElevatorDoorScript::touched);
}

void ElevatorDoorScript::OnCollisionEnter(const ash::Collision& collision) {
    // The flag only latches here. DoorsOpen clears it on reaching full opening, so a bump while
    // the doors stand open still counts in the next closing.
    if (collision.gameObject && !collision.gameObject->CompareTag("wall")) touched = true;
}

void ElevatorScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ElevatorScript>(t)
        .Field("isBusy", &ElevatorScript::isBusy)
        .Field("opened", &ElevatorScript::opened)
        .Field("haveExit", &ElevatorScript::haveExit)
        .Field("realClosed", &ElevatorScript::realClosed)
        .Field("interruptOpening", &ElevatorScript::interruptOpening);
}

namespace {

ash::GameObject* Child(ash::Transform* t, const char* name) {
    ash::Transform* c = t ? t->Find(name) : nullptr;
    return c ? c->gameObject() : nullptr;
}

ash::Vector3 Lerp(const ash::Vector3& a, const ash::Vector3& b, float t) {
    // Clamped because the last frame of a movement usually overshoots: 2.05 s of a 2 s travel
    // gives t = 1.025, which would carry a leaf past its end.
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

}  // namespace

void ElevatorScript::Awake() {
    if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
    ash::Transform* t = transform();
    if (!doors[0]) doors[0] = Child(t, "ElevatorDoorL");
    if (!doors[1]) doors[1] = Child(t, "ElevatorDoorR");
    if (!exitSprite)
        if (ash::GameObject* g = Child(t, "ExitSign")) exitSprite = g->GetComponent<ash::SpriteRenderer>();
    if (!roof)
        if (ash::GameObject* g = Child(t, "Roof")) roof = g->GetComponent<ash::MeshRenderer>();
    if (!elevatorSoundSource) elevatorSoundSource = Child(t, "SoundSource");
    if (!elevatorSoundSource) elevatorSoundSource = gameObject();
    if (!elevAudioSource) elevAudioSource = GetComponent<ash::AudioSource>();
    if (!doors[0] || !doors[1]) ash::Debug::Log("Elevator " + name() + " has no ElevatorDoorL / ElevatorDoorR");
}

void ElevatorScript::Start() {
    if (haveExit) StartCoroutine(ExitSpriteOnOff());
    else if (ash::SpriteRenderer* s = exitSprite.Get()) s->SetEnabled(false);
    if (opened) StartCoroutine(AutoClose());
}

bool ElevatorScript::IsPlayerCollider(const ash::Collider& other) {
    const ash::Transform* parent = other.transform()->parent();
    // Only the parent's name counts, so a collider on a root object is never taken for a
    // survivor's. The match is case-sensitive: "Player2" passes, "player" does not.
    return parent && parent->gameObject()->name.find("Player") != std::string::npos;
}

void ElevatorScript::OnTriggerEnter(ash::Collider& other) {
    if (!IsPlayerCollider(other) || isBusy || opened) return;
    isBusy = true;
    pressedByPlayer = true;
    PlayButton();
    StartCoroutine(DoorsOpen(0.0f));
}

ElevatorDoorScript* ElevatorScript::Door(int i) const {
    ash::GameObject* g = doors[static_cast<size_t>(i)].Get();
    return g ? g->GetComponent<ElevatorDoorScript>() : nullptr;
}

void ElevatorScript::CabinLight(bool on) {
    GameManagerScript* gm = GMS ? GMS.Get() : GameManagerScript::instance();
    if (!gm || gm->lightMode != 1) return;
    if (ash::GameObject* light = Child(transform()->parent(), "Point Light")) light->SetActive(on);
}

void ElevatorScript::PlayElevatorSound(int index) {
    SoundManager* sm = SoundManager::instance();
    ash::AudioSource* src = elevAudioSource.Get();
    if (!sm || !src || index < 0 || index >= static_cast<int>(sm->elevatorSounds.size())) return;
    src->SetClip(sm->elevatorSounds[static_cast<size_t>(index)]);
    src->SetVolume(sm->masterSoundVolume);
    src->Play();
}

void ElevatorScript::PlayButton() {
    SoundManager* sm = SoundManager::instance();
    // Goes through the sound manager rather than elevAudioSource, so that the door sound that
    // follows does not replace the click.
    if (sm && sm->elevatorSounds.size() > 2) sm->PlaySingle(1.0f, sm->elevatorSounds[2]);
}

void ElevatorScript::PressedByPlayer() { pressedByPlayer = true; }

void ElevatorScript::StopSound() {
    if (ash::AudioSource* src = elevAudioSource.Get()) src->Stop();
}

void ElevatorScript::Noise() {
    // The first movement uses the flag up, so one press is reported once: the reversal of a
    // blocked closing and an automatic closing add no noise.
    if (!pressedByPlayer) return;
    pressedByPlayer = false;
    WorldHooks::Get().AddNoiseObjectToList(elevatorSoundSource.Get(), kPressNoise);
}

ash::Routine ElevatorScript::DoorsOpen(float lerpState) {
    realClosed = false;
    CabinLight(true);
    PlayElevatorSound(0);
    Noise();
    ash::GameObject* left = doors[0].Get();
    ash::GameObject* right = doors[1].Get();
    if (!left || !right) {
        isBusy = false;
        co_return;
    }
    const ash::Vector3 startL = left->transform()->localPosition();
    const ash::Vector3 startR = right->transform()->localPosition();
    // Refs rather than the raw pointers are kept across frames, because a leaf may be destroyed in
    // between; the loop tests them before moving anything.
    ash::Ref<ash::GameObject> l(left), r(right);
    for (;;) {
        if (opened) co_return;
        lerpState += ash::Time::deltaTime;
        const float t = lerpState / kTravelSeconds;
        if (!l || !r) co_return;
        // Each frame interpolates from the position at the start of the movement, not from the
        // last frame's. One second into a full opening t is 0.5, so the left leaf is at x = -0.372
        // + 0.5 * (-0.778) = -0.761.
        l->transform()->SetLocalPosition(Lerp(startL, kLeftOpen, t));
        r->transform()->SetLocalPosition(Lerp(startR, kRightOpen, t));
        if (interruptOpening) {
            interruptOpening = false;
            // DoorsClose quits at once unless opened is true, so it is set even though the doors
            // are only part way. isBusy is left true, which keeps both trigger areas from starting
            // a second movement during the reversal.
            opened = true;
            StopSound();
            StartCoroutine(DoorsClose(std::max(0.0f, 1.0f - lerpState)));
            co_return;
        }
        if (t >= 1.0f) {
            for (int i = 0; i < 2; ++i)
                if (ElevatorDoorScript* d = Door(i)) d->touched = false;
            isBusy = false;
            opened = true;
            WorldHooks::Get().CheckRebake();
            StopSound();
            StartCoroutine(AutoClose());
            co_return;
        }
        co_await ash::NextFrame{};
    }
}

ash::Routine ElevatorScript::DoorsClose(float lerpState) {
    PlayElevatorSound(1);
    Noise();
    ash::GameObject* left = doors[0].Get();
    ash::GameObject* right = doors[1].Get();
    if (!left || !right) {
        isBusy = false;
        co_return;
    }
    const ash::Vector3 startL = left->transform()->localPosition();
    const ash::Vector3 startR = right->transform()->localPosition();
    ash::Ref<ash::GameObject> l(left), r(right);
    for (;;) {
        if (!opened) co_return;
        lerpState += ash::Time::deltaTime;
        const float t = lerpState / kTravelSeconds;
        if (!l || !r) co_return;
        l->transform()->SetLocalPosition(Lerp(startL, kLeftClosed, t));
        r->transform()->SetLocalPosition(Lerp(startR, kRightClosed, t));
        ElevatorDoorScript* dl = Door(0);
        ElevatorDoorScript* dr = Door(1);
        // Both leaves must have been bumped; one alone does not stop the closing. This is tested
        // before the end of travel, so a block noticed in the last frame still reopens the doors.
        if (dl && dr && dl->touched && dr->touched) {
            // Something stands in the doorway: open again from where the doors are.
            opened = false;
            StopSound();
            StartCoroutine(DoorsOpen(std::max(0.0f, 1.0f - lerpState)));
            co_return;
        }
        if (t >= 1.0f) {
            isBusy = false;
            opened = false;
            // The cabin's wait for departure needs this flag: opened alone will not do, as it also
            // turns false when a closing reverses.
            realClosed = true;
            CabinLight(false);
            WorldHooks::Get().CheckRebake();
            StartCoroutine(CheckIsPathValid());
            co_return;
        }
        co_await ash::NextFrame{};
    }
}

ash::Routine ElevatorScript::AutoClose() {
    float timer = 0.0f;
    for (;;) {
        // Whoever moves the doors first ends this timer, and the next full opening starts a new
        // one. A press at 3 s therefore drops the remaining 2 s instead of letting them shut the
        // doors early later on.
        if (isBusy) co_return;
        timer += ash::Time::deltaTime;
        if (timer >= kAutoCloseSeconds) {
            isBusy = true;
            StartCoroutine(DoorsClose(0.0f));
            ash::Debug::Log("AutoClose() done");
            co_return;
        }
        co_await ash::NextFrame{};
    }
}

ash::Routine ElevatorScript::ExitSpriteOnOff() {
    for (;;) {
        ash::SpriteRenderer* s = exitSprite.Get();
        ash::MeshRenderer* r = roof.Get();
        // The sign follows the roof, polled every frame because the roof can be hidden or shown at
        // any time; an elevator without a roof keeps its sign on.
        const bool shown = r ? r->enabled() && r->gameObject()->activeInHierarchy() : true;
        // The sign and the arrow drawn on it.
        if (s && s->enabled() != shown)
            for (ash::SpriteRenderer* part : s->gameObject()->GetComponentsInChildren<ash::SpriteRenderer>(true))
                part->SetEnabled(shown);
        co_await ash::NextFrame{};
    }
}

ash::Routine ElevatorScript::CheckIsPathValid() {
    // DoorsClose asks for the rebake check just before it starts this routine, so the paths are
    // tested 0.3 s after that request.
    co_await ash::WaitForSeconds{0.3f};
    std::vector<ash::Ref<ash::GameObject>> zombies = ZombieWorld::Get().ZombieList();
    for (const auto& zr : zombies) {
        ash::GameObject* g = zr.Get();
        ZombieScript* z = g ? g->GetComponent<ZombieScript>() : nullptr;
        if (!z || (z->state != ZombieScript::State::chase && z->state != ZombieScript::State::checkPos)) continue;
        // One hunting zombie is tested per frame, so ten of them spread their path searches over
        // ten frames. The Ref tells after the pause whether the zombie still exists.
        ash::Ref<ZombieScript> zombie(z);
        if (ash::NavMeshAgent* a = z->agent.Get()) a->CalculatePath(z->lastKnownTargetPos, z->path);
        else z->path.ClearCorners();
        co_await ash::NextFrame{};
        z = zombie.Get();
        if (!z || z->path.status == ash::NavMeshPathStatus::PathComplete) continue;
        // Its goal is behind the shut doors: it gives up and wanders.
        z->StopAgent(true);
        if (ash::Animator* anim = z->anim.Get()) {
            anim->SetBool("isRunning", false);
            anim->SetBool("isWalking", false);
        }
        z->ForgetTarget();
        ZombieWorld::Get().PlayOn(z->eatAudioSource.Get(), "disappointmentSounds", -1, 1.0f);
        z->EnterIdle("elevator shut");
        z->PatrolOrProwl();
    }
}

}  // namespace game
