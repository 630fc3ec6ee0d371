#pragma once

#include <functional>
#include <string>
#include <vector>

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

// How a family of characters moves: the stride of its walk and run, and a posture laid over some
// pose families (a stoop, arms held forward, a sway). Content names the styles (the "styles" table
// of models/humanoids.json); a character whose style nobody defined moves as the default one.
struct PoseStyle {
    // One stride: thigh swing, knee bend, arm swing and elbow bend (degrees), hip bob (metres).
    struct Gait {
        float amp, knee, arm, elbow, bob;
    };
    Gait walk{26, 30, 20, 15, 0.025f};
    Gait run{45, 65, 40, 85, 0.05f};
    // The posture, laid over the families listed ("idle", "walk", ...): leans added to the spine and
    // neck, arms held at lArm / rArm plus `armSwing` × their own swing, the elbows and the arms'
    // spread set, and a sway of the body by `roll` × sin of the cycle (all degrees).
    std::vector<std::string> postureFamilies;
    float spineLean = 0, neckLean = 0;
    float lArm = 0, rArm = 0, armSwing = 1;
    float lElbow = 10, rElbow = 10, armOut = 6;
    float roll = 0;
};

// Poses a character built by BuildHumanoid procedurally, from the animator's current state and
// time: limbs swing for walking and running, arms hold weapons, strike, throw or drink, the body falls
// for the four deaths and rises again when waking up; the character's style sets its stride and
// posture. Runs in the engine's
// animation phase after the animator, headless too, so that bone positions (the eye point, the
// hands) are the same with or without a window.
class HumanoidPoser final : public Component, public RenderRegistration {
    ASH_COMPONENT(HumanoidPoser)

public:
    // The name of the character's pose style, as content defines it ("human" when none).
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

    // Defines (or redefines) the pose style of a name; the model library does this for every style
    // its content lists. The style of a name never defined is the default PoseStyle.
    static void DefineStyle(const std::string& name, const PoseStyle& style);
    static const PoseStyle& StyleOf(const std::string& name);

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
