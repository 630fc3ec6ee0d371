#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace animtest {

struct Heard {
    double at;  // game time
    std::string event;
    std::string argument;
};

// Answers every animation event the game's controllers raise and writes down when it heard it.
class EventRecorder : public ash::Component {
    ASH_COMPONENT(EventRecorder)
public:
    std::vector<Heard> heard;
    // Like the zombie: a hit event puts a slowed animator back to speed 1.
    bool restoreSpeedOnHit = false;

    void Note(const char* event, const std::string& argument = {}) { heard.push_back({ash::Time::time, event, argument}); }
    void WalkSound(const std::string& foot) { Note("WalkSound", foot); }
    void RunSound(const std::string& foot) { Note("RunSound", foot); }
    void AttackAnimationHit(const std::string& hand) {
        if (restoreSpeedOnHit)
            if (auto* a = GetComponent<ash::Animator>(); a && a->speed < 1.0f) a->speed = 1.0f;
        Note("AttackAnimationHit", hand);
    }
    void EnableTorsoCollider() { Note("EnableTorsoCollider"); }
    void AnimationDone() { Note("AnimationDone"); }
    void BodyFallSound() { Note("BodyFallSound"); }
    void DeathAnimDone() { Note("DeathAnimDone"); }
    void ThrowAnimation() { Note("ThrowAnimation"); }
    void ThrowAnimDone() { Note("ThrowAnimDone"); }
    void DamageAnimDone() { Note("DamageAnimDone"); }

    // The events heard, as "Name" or "Name(argument)", in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& h : heard) out.push_back(h.argument.empty() ? h.event : h.event + "(" + h.argument + ")");
        return out;
    }
    // The same without footsteps (a gait fading out may still put a foot down).
    std::vector<std::string> ActionNames() const {
        std::vector<std::string> out;
        for (const auto& n : Names())
            if (n.rfind("WalkSound", 0) != 0 && n.rfind("RunSound", 0) != 0) out.push_back(n);
        return out;
    }
    std::vector<Heard> Only(const std::string& event) const {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.event == event) out.push_back(h);
        return out;
    }
};

// A character: an object with an animator playing `controller` and a recorder beside it.
struct Character {
    ash::GameObject* object;
    ash::Animator* anim;
    EventRecorder* recorder;
};

inline Character MakeCharacter(const std::string& controller, const std::string& name = "Character") {
    auto* g = ash::GameObject::Create(name);
    auto* anim = g->AddComponent<ash::Animator>();
    if (!controller.empty()) anim->SetController(std::string_view(controller));
    auto* rec = g->AddComponent<EventRecorder>();
    return {g, anim, rec};
}

}  // namespace animtest
