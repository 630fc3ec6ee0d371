// Eating: the walk to a body seen lying, the settling at it, the eating that stills hunger, and
// the leaving (sated, or called away by a sight or a sound).
#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/zombies/ZombieParts.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"

namespace game {

namespace {

using namespace zombie;

// A walking zombie starts eating this close to the body's torso, metres.
constexpr float kEatReach = 0.95f;
// A body whose rising clock passed this many seconds is about to get up: it is not eaten.
constexpr float kRisingSoon = 0.8f;
// Seconds over which the view opens again after leaving a body, and the wait after it before a
// zombie still eating counts as sated and burps.
constexpr float kViewOpenSeconds = 0.5f;
constexpr float kSatedWait = 1.2f;
// Burps: clips 0 to 2 of the bank at random, clip 3 for the fat and big ones; volume factor.
constexpr int kBigBurp = 3;
constexpr float kBurpVolume = 0.7f;
// Seconds of turning to the body before the eating, while the view closes in.
constexpr float kSettleSeconds = 0.8f;
// A direction shorter than this (m) has no heading; the turn stops within this many degrees.
constexpr float kNoDirection = 1e-4f;
constexpr float kFacing = 1.0f;
// Volume factor of the eating sounds, and the seconds a full stomach takes from hunger 1.
constexpr float kEatingVolume = 0.2f;
constexpr float kEatingSeconds = 15.0f;

}  // namespace

void ZombieScript::UpdateWalkingToEat() {
    if (isPause) return;
    TurnAlongPath();
    ash::GameObject* body = bodyToEat.Get();
    if (!body || body->CompareTag("zombie")) {
        bodyToEat = nullptr;
        EnterIdle("the body rose or went");
        SetAnim("isWalking", false);
        PatrolOrProwl();
        return;
    }
    HumanScript* h = HumanOf(body);
    ash::GameObject* t = h && h->torso ? h->torso.Get() : body;
    if (Vector3::Distance(transform()->position(), t->transform()->position()) < kEatReach) {
        StopAgent(true);
        SetAnim("isWalking", false);
        ash::GameObject* head = h ? h->headObj.Get() : nullptr;
        const bool aboutToRise = h && (!h->headObj || (head && head->activeSelf())) && h->reanimationTimer > kRisingSoon;
        if (h && h->readyToEat && !h->isEaten && !aboutToRise) {
            SetAnim("isEating", true);
            h->isEaten = true;
            isEatPause = true;
            EnterEat();
            StartCoroutine(PauseBeforeEating());
        } else {
            bodyToEat = nullptr;
            EnterIdle("the body is no longer edible");
            PatrolOrProwl();
        }
    }
}


ash::Routine ZombieScript::CheckIfEatRoutine() {
    // Callers start this before they switch an interrupted zombie to its new state, so a state
    // still `eat` after the widening and the wait means the zombie was sated, and only then it burps.
    if (state != State::eat || !bodyToEat) co_return;
    if (HumanScript* h = HumanOf(bodyToEat.Get())) h->isEaten = false;
    bodyToEat = nullptr;
    SetAnim("isEating", false);
    if (auto* s = eatAudioSource.Get()) s->Stop();
    for (float t = 0.0f; t < kViewOpenSeconds;) {
        t += ash::Time::deltaTime;
        defaultViewRadius = kEatingViewRadius + (kFullViewRadius - kEatingViewRadius) * std::min(1.0f, t / kViewOpenSeconds);
        viewRadius = defaultViewRadius * HungerMultiplier();
        co_await ash::WaitForEndOfFrame{};
    }
    co_await ash::WaitForSeconds{kSatedWait};
    if (state != State::eat) co_return;
    const bool big = zombieName.find("Fat") != std::string::npos || zombieName.find("Big") != std::string::npos;
    World().PlayOn(eatAudioSource.Get(), "zombieBurpSounds", big ? kBigBurp : ash::Random::Range(0, kBigBurp), kBurpVolume);
    isEatPause = false;
    EnterIdle("ate its fill");
    PatrolOrProwl();
}

ash::Routine ZombieScript::PauseBeforeEating() {
    ash::Vector3 dir;
    if (HumanScript* h = HumanOf(bodyToEat.Get())) {
        ash::GameObject* t = h->torso ? h->torso.Get() : h->gameObject();
        dir = t->transform()->position() - transform()->position();
        dir.y = 0.0f;
    }
    for (float t = 0.0f; t < kSettleSeconds;) {
        if (dir.magnitude() > kNoDirection && Vector3::Angle(transform()->forward(), dir) > kFacing) RotateToDir(dir);
        t += ash::Time::deltaTime;
        defaultViewRadius = kFullViewRadius + (kEatingViewRadius - kFullViewRadius) * std::min(1.0f, t / kSettleSeconds);
        viewRadius = defaultViewRadius * HungerMultiplier();
        co_await ash::WaitForEndOfFrame{};
    }
    if (state == State::eat) isEatPause = false;
}

void ZombieScript::UpdateEat() {
    if (isEatPause) return;
    if (ash::AudioSource* s = eatAudioSource.Get(); s && !s->isPlaying())
        World().PlayOn(s, "zombieEatingSounds", -1, kEatingVolume);
    hunger -= ash::Time::deltaTime / kEatingSeconds;
    if (hunger < 0.0f) {
        hunger = 0.0f;
        isEatPause = true;
        StartCoroutine(CheckIfEatRoutine());
    }
}

ash::Routine ZombieScript::WalkingToEatRoutine() {
    ash::GameObject* body = bodyToEat.Get();
    HumanScript* h = HumanOf(body);
    ash::GameObject* t = h && h->torso ? h->torso.Get() : body;
    if (!t) {
        isPause = false;
        co_return;
    }
    if (auto* a = agent.Get()) a->CalculatePath(t->transform()->position(), path);
    co_await ash::NextFrame{};
    if (auto* a = agent.Get()) {
        a->speed = SetNMSpeed(speed);
        StopAgent(false);
        if (!a->SetPath(path) && bodyToEat) a->SetDestination(bodyToEat->transform()->position());
    }
    SetAnim("isDumbWalking", false);
    SetAnim("isWalking", true);
    isPause = false;
}


}  // namespace game
