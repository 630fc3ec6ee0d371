#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace ash {

enum class AnimatorParameterType { Bool, Trigger, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

// One test of a transition; all of a transition's conditions must hold.
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less };
    int parameter = -1;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorState {
    std::string name;
    int slot = -1;           // index into the controller's clip slots
    float speed = 1.0f;      // multiplies the animator's speed
    bool ignoreAnyState = false;  // transitions from "Any State" never leave this state (deaths)
    std::vector<int> transitions;  // indices into AnimatorController::transitions, in priority order
};

struct AnimatorTransition {
    std::string name;  // "Pistol -> Pistol Attack"; "Any State -> Death A" for any-state transitions
    int from = -1;     // -1: any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;   // normalised time of the source state at which the transition may start
    float duration = 0.1f;   // seconds of cross-fade
    float offset = 0.0f;     // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController;

// What an Animator plays: a controller, or an override of one that swaps clips by slot. The slot of
// a clip is the name of the clip the base controller's states were authored with ("m_walkNew").
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;

    // The state machine underneath (the base controller of an override); lives as long as this does.
    virtual const AnimatorController& definition() const = 0;
    // The clip played for a slot, after overrides.
    virtual const AnimationClipPtr& Clip(int slot) const = 0;

    std::string name;
};

// A state machine loaded from content: parameters, states with clip slots, transitions.
class AnimatorController final : public RuntimeAnimatorController {
public:
    const AnimatorController& definition() const override { return *this; }
    const AnimationClipPtr& Clip(int slot) const override { return clips[static_cast<size_t>(slot)]; }

    int FindParameter(std::string_view parameterName) const;
    int FindState(std::string_view stateName) const;
    int FindSlot(std::string_view slotName) const;

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // evaluated before the current state's own, in order
    std::vector<std::string> slots;        // clip slot names
    std::vector<AnimationClipPtr> clips;   // authored clip of each slot
    int defaultState = 0;

    // Builds the name indices once the lists above are complete (the loader does it).
    void Index();

private:
    // Looks names up without copying them into a std::string first.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    NameIndex parameterIndex_, stateIndex_, slotIndex_;
};

// A per-character copy of a controller with some clips replaced by slot name. Animators look clips
// up through it on every step, so clips changed after assigning it take effect at once.
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    // Starts from `source`: its base controller, its name, and its overrides when it is an override.
    explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> source);

    const AnimatorController& definition() const override { return *base_; }
    const AnimationClipPtr& Clip(int slot) const override;

    // Puts `clip` in the slot (null restores the authored clip). False, with a log line, when the base
    // controller has no such slot.
    bool SetClip(std::string_view slot, AnimationClipPtr clip);
    AnimationClipPtr GetClip(std::string_view slot) const;

private:
    std::shared_ptr<const AnimatorController> base_;
    std::vector<AnimationClipPtr> overrides_;  // per slot; null = authored clip
};

}  // namespace ash
