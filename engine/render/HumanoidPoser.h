#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderRegistry.h"

namespace ash {

class GameObject;
class Transform;

// What a character is doing, as its animator reports it.
struct PoseInput {
    std::string state;          // current state name, e.g. "Walk", "Death A", "Pistol Attack"
    std::string clip;           // the clip playing in it, e.g. "m_walkNew" (may be empty)
    float normalizedTime = 0;   // 0..1 through the clip, growing past 1 while it loops
    std::string pose;           // the clip's pose kind, e.g. "walk", "punchLeft", "fallBack" (may be empty)
};

// Poses a character built by BuildHumanoid procedurally, from the animator's current state and
// time: limbs swing for walking and running, arms hold weapons, strike, throw or drink, the body falls
// for the four deaths and rises again when waking up, zombies hunch and reach. Runs in the engine's
// animation phase after the animator, headless too, so that bone positions (the eye point, the
// hands) are the same with or without a window.
class HumanoidPoser final : public Component, public RenderRegistration {
    ASH_COMPONENT(HumanoidPoser)

public:
    // "human" or "zombie" (hunched, reaching, shuffling).
    std::string style = "human";
    // Used when no state source answers for this character: the state and time to show. The
    // time then advances by itself, one cycle every `cycleSeconds`.
    std::string state = "Idle";
    float normalizedTime = 0;
    float cycleSeconds = 1.0f;

    // The animation module (or the game) tells every poser what its animator plays. Returns false
    // when it has nothing for this character.
    using StateSource = std::function<bool(const GameObject& character, PoseInput& out)>;
    static void SetStateSource(StateSource source);

    // The pose family shown for a clip's pose kind, else for the state or clip name ("walk",
    // "run", "panic", "death a", ...).
    static std::string Classify(const std::string& state, const std::string& clip, const std::string& pose = {});

    // Poses every live character; `dt` advances the self-driven ones.
    static void PoseAll(float dt);
    void Pose(const PoseInput& in);

    void OnEnable() override { RenderRegistry<HumanoidPoser>::Add(this); }
    void OnDisable() override { RenderRegistry<HumanoidPoser>::Remove(this); }

private:
    // Bone handles, found on first use; a copy of the character finds its own.
    struct Bones {
        Bones() = default;
        Bones(const Bones&) {}
        Bones& operator=(const Bones&) { return *this; }
        bool found = false;
        Ref<Transform> hips, spine, neck, head, eye, lUpper, lFore, rUpper, rFore, lThigh, lCalf, rThigh, rCalf;
        float hipHeight = 0.95f;
    };
    void FindBones();
    Bones bones_;
    // The pose family of the latest input: the state rarely changes between frames, and naming
    // the family takes several text searches.
    std::string seenState_, seenClip_, seenPose_, family_;
    bool classified_ = false;
};

}  // namespace ash
