#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace ash {

// What a layer is playing, read by game code (state tests) and by the renderer (poses).
struct AnimatorStateInfo {
    std::string name;          // state name; empty when nothing plays
    std::string slot;          // clip slot the state was authored with ("m_walkNew")
    std::string clip;          // clip playing in it, after overrides ("m_melee_walk")
    std::string pose;          // the clip's pose kind, for the renderer
    float normalizedTime = 0;  // 0 at the start; grows past 1 (loops count whole passes)
    float length = 0;          // clip length in seconds
    float speed = 1;           // the state's speed
    bool loop = false;

    // True for the state's name or "Base Layer.<name>".
    bool IsName(std::string_view stateName) const;
    // Where in the clip the pose is: normalised time within the current pass, held at 1 once a
    // clip that does not loop has ended.
    float poseTime() const;
};

struct AnimatorTransitionInfo {
    std::string name;          // "Pistol -> Pistol Attack"; empty when no transition runs
    float normalizedTime = 0;  // progress 0..1, the blend weight of the next state
    float duration = 0;        // seconds

    bool IsName(std::string_view transitionName) const { return !name.empty() && name == transitionName; }
};

// Plays a controller: parameters, the current state, cross-fades, and animation events that call
// operations of the components on the same object. Advanced by the animation subsystem after the
// routines of each frame, by Time::deltaTime × speed. Only the base layer (0) exists.
class Animator : public Component {
    ASH_COMPONENT(Animator)
public:
    // Content: the controller's name in animators/, resolved when the animator wakes.
    std::string controller;
    // Playback speed; 0 freezes the animation and its events, 0.5 halves their rate.
    float speed = 1.0f;

    Animator() = default;
    Animator(const Animator& other) = default;

    void Awake() override;
    void OnEnable() override;

    // Assigning another controller restarts the state machine from its default state with default
    // parameters; an override of the controller already playing only swaps clips and keeps the state.
    void SetController(std::shared_ptr<const RuntimeAnimatorController> c);
    // By name from content; false with a log line when it cannot be loaded (the old one stays).
    bool SetController(std::string_view name);
    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // A trigger stays set until a transition that tests it starts, or until it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Jumps to a state. normalizedTime 1 shows the last pose of a clip; events at or before the
    // starting time do not fire. Without a time the state starts over unless it is already playing.
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    // Back to the default state with default parameters.
    void Rebind();

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being faded in during a transition (empty name otherwise).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const;

    struct FiredEvent {
        AnimationClipPtr clip;  // holds the event alive while it waits for delivery
        size_t index;           // into clip->events
        uint32_t epoch;         // the animator's epoch when it fired
    };
    // Moves time on by `dt` seconds (already multiplied by `speed`) and appends the events passed, in
    // order. The animation subsystem calls this and then delivers the events.
    void Advance(float dt, std::vector<FiredEvent>& fired);
    // Grows whenever the state machine is restarted from outside (Play, Rebind, another controller);
    // events of an older epoch still waiting for delivery are dropped.
    uint32_t epoch() const { return epoch_; }

private:
    struct Playing {
        int state = -1;
        double time = 0;    // normalised, unbounded
        double cursor = 0;  // events up to here have fired
    };

    bool Ready() const;
    // Loads the content controller named by `controller` the first time the animator is used.
    void Resolve();
    int Parameter(std::string_view name, const char* use) const;
    void Enter(Playing& p, int state, double time) const;
    void Reset();
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitReached(const AnimatorTransition& t, const Playing& p) const;
    int FindTransition() const;
    void StartTransition(int index);
    double SecondsToExit(const Playing& p) const;
    void Step(Playing& p, double seconds, std::vector<FiredEvent>& fired);
    const AnimationClip* ClipOf(int state) const;
    AnimatorStateInfo InfoOf(const Playing& p) const;

    std::shared_ptr<const RuntimeAnimatorController> runtime_;
    bool resolved_ = false;
    std::vector<float> values_;
    Playing current_, next_;
    int transition_ = -1;  // running transition, or -1
    double transitionElapsed_ = 0;
    uint32_t epoch_ = 0;
};

}  // namespace ash
