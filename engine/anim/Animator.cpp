/*
 * Plays an animator controller as a state machine on one component: parameters set by game code
 * select transitions, and states play clips that raise events. AnimationSystem calls Advance with
 * the frame time already scaled by speed; it alternates between taking due transitions and
 * stepping the playing states. Events are only collected here and delivered after Advance returns,
 * so a handler may call Play without disturbing a step in progress. Play and Reset raise epoch_,
 * which voids collected events that are still undelivered. Times are normalized: 1 is one full
 * pass of the clip, and the count keeps growing past it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"

namespace ash {

namespace {

// Events are due in (cursor, time]; a state entered at 0 starts its cursor just below 0 so that an
// event placed at the very start fires too.
constexpr double kBeforeStart = -1e-9;
// State changes in one frame at most: zero-length transitions that lead back and forth stop here.
constexpr int kMaxChangesPerFrame = 64;
// Events one state may raise in one frame at most (a very short loop on a very long frame).
constexpr int kMaxEventsPerStep = 256;

// Goes through the subsystem so that a mistake repeated every frame is logged once per key;
// without the subsystem each call logs.
void Warn(const std::string& key, const std::string& line) {
    if (auto* system = Engine::Get().FindSubsystem<AnimationSystem>()) system->LogOnce(key, line);
    else Debug::Log(line);
}

// There is a single layer; -1 is accepted as another way to address it.
bool IsBaseLayer(int layer) { return layer == 0 || layer == -1; }

}  // namespace

ASH_DEFINE_COMPONENT(Animator)

void Animator::Reflect(TypeInfo& t) {
    TypeBuilder<Animator>(t).Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

// An empty name belongs to an info without a state, so it matches nothing, not even an empty
// query. For a state "Idle", both "Idle" and "Base Layer.Idle" match; the length check (11 + 4 =
// 15) comes first and rules out longer names.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    if (name.empty()) return false;
    if (stateName == name) return true;
    constexpr std::string_view prefix = "Base Layer.";
    return stateName.size() == prefix.size() + name.size() && stateName.substr(0, prefix.size()) == prefix &&
           stateName.substr(prefix.size()) == name;
}

// Where in the clip to sample the pose: at normalizedTime 2.25 a looping clip gives 0.25, while
// one that doesn't loop holds its last frame at 1.
float AnimatorStateInfo::poseTime() const {
    if (!loop) return std::clamp(normalizedTime, 0.0f, 1.0f);
    return normalizedTime - std::floor(normalizedTime);
}

void Animator::Awake() { Resolve(); }

void Animator::OnEnable() {
    if (auto* system = Engine::Get().FindSubsystem<AnimationSystem>()) system->Register(*this);
}

// Loads the controller named by the field on first need, so setters and Play work before Awake has
// run. The flag is set before loading, so a failed load is logged once and not retried; only
// SetController can supply a controller after that.
void Animator::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    if (runtime_ || controller.empty()) return;
    if (auto c = AnimationLibrary::Controller(controller)) {
        runtime_ = std::move(c);
        Reset();
    } else {
        Debug::Log("Animator on " + name() + ": controller \"" + controller + "\" cannot be loaded");
    }
}

bool Animator::Ready() const { return runtime_ && current_.state >= 0; }

// Marks the animator resolved, so a later Awake won't replace this controller with the one named
// in the field. Two controllers sharing one definition differ only in clips, so state, parameters
// and a running transition carry on. With another definition the stored indices would point into
// the wrong tables, hence the reset.
void Animator::SetController(std::shared_ptr<const RuntimeAnimatorController> c) {
    resolved_ = true;
    if (c == runtime_) return;
    bool sameMachine = c && runtime_ && &c->definition() == &runtime_->definition();
    runtime_ = std::move(c);
    if (!sameMachine) Reset();
}

// Loads before changing anything: on failure the current controller and its name stay in place.
bool Animator::SetController(std::string_view controllerName) {
    auto c = AnimationLibrary::Controller(controllerName);
    if (!c) {
        Debug::Log("Animator on " + name() + ": controller \"" + std::string(controllerName) + "\" cannot be loaded");
        return false;
    }
    controller = std::string(controllerName);
    SetController(std::move(c));
    return true;
}

const std::shared_ptr<const RuntimeAnimatorController>& Animator::runtimeAnimatorController() const {
    return runtime_;
}

// Rebuilds values_ in the order of the definition's parameters, since conditions index it by
// parameter number. A definition without states leaves nothing to play, and Ready then keeps
// Advance out.
void Animator::Reset() {
    ++epoch_;
    transition_ = -1;
    next_ = {};
    values_.clear();
    current_ = {};
    if (!runtime_) return;
    const AnimatorController& def = runtime_->definition();
    for (const auto& p : def.parameters) values_.push_back(p.defaultValue);
    if (!def.states.empty()) Enter(current_, def.defaultState, 0.0);
}

void Animator::Rebind() {
    Resolve();
    Reset();
}

// Returns the index into values_, or -1 when there is no controller, no such parameter, or a
// parameter of another type. `use` must be exactly "bool", "float" or "trigger", as it is compared
// with the type's name. The log keys hold the controller's name and not the object's, so many
// animators sharing one mistake produce a single line.
int Animator::Parameter(std::string_view parameterName, const char* use) const {
    if (!runtime_) return -1;
    const AnimatorController& def = runtime_->definition();
    int i = def.FindParameter(parameterName);
    if (i < 0) {
        Warn("parameter " + def.name + "/" + std::string(parameterName),
             "Animator on " + name() + ": " + def.name + " has no parameter \"" + std::string(parameterName) + "\"");
        return -1;
    }
    auto type = def.parameters[static_cast<size_t>(i)].type;
    const char* kind = type == AnimatorParameterType::Bool ? "bool"
                       : type == AnimatorParameterType::Trigger ? "trigger"
                                                                : "float";
    if (std::string_view(kind) != use) {
        Warn("parameter use " + def.name + "/" + std::string(parameterName) + "/" + use,
             "Animator on " + name() + ": parameter \"" + std::string(parameterName) + "\" of " + def.name + " is a " +
                 kind + ", not a " + use);
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view parameterName, bool value) {
    Resolve();
    if (int i = Parameter(parameterName, "bool"); i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

// Being const, this can't resolve the controller: before Awake or a setter has done so it returns
// false without a warning.
bool Animator::GetBool(std::string_view parameterName) const {
    int i = Parameter(parameterName, "bool");
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}

void Animator::SetFloat(std::string_view parameterName, float value) {
    Resolve();
    if (int i = Parameter(parameterName, "float"); i >= 0) values_[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view parameterName) const {
    int i = Parameter(parameterName, "float");
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// The trigger stays set until a transition that tests it starts, or until ResetTrigger or a reset
// clears it.
void Animator::SetTrigger(std::string_view parameterName) {
    Resolve();
    if (int i = Parameter(parameterName, "trigger"); i >= 0) values_[static_cast<size_t>(i)] = 1.0f;
}

void Animator::ResetTrigger(std::string_view parameterName) {
    Resolve();
    if (int i = Parameter(parameterName, "trigger"); i >= 0) values_[static_cast<size_t>(i)] = 0.0f;
}

bool Animator::HasParameter(std::string_view parameterName) const {
    return runtime_ && runtime_->definition().FindParameter(parameterName) >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Resolve();
    if (!runtime_) return;
    const AnimatorController& def = runtime_->definition();
    if (!IsBaseLayer(layer)) {
        Warn("layer " + def.name + std::to_string(layer),
             "Animator on " + name() + ": " + def.name + " has only the base layer, not layer " + std::to_string(layer));
        return;
    }
    int s = def.FindState(stateName);
    if (s < 0) {
        Warn("state " + def.name + "/" + std::string(stateName),
             "Animator on " + name() + ": " + def.name + " has no state \"" + std::string(stateName) + "\"");
        return;
    }
    // A non-finite time means the caller gave no start time. Repeating such a call for the state
    // already playing has no effect, while a finite time restarts it. During a transition, even
    // asking for the current state cancels the transition and starts over at 0.
    if (!std::isfinite(normalizedTime)) {
        if (s == current_.state && transition_ < 0) return;  // already playing: carry on
        normalizedTime = 0.0f;
    }
    ++epoch_;
    transition_ = -1;
    next_ = {};
    Enter(current_, s, std::max(0.0f, normalizedTime));
}

// Entering at a time above 0 puts the cursor on that time, so events at or before it are skipped.
void Animator::Enter(Playing& p, int state, double time) const {
    p.state = state;
    p.time = time;
    p.cursor = time > 0.0 ? time : kBeforeStart;
}

const AnimationClip* Animator::ClipOf(int state) const {
    const AnimatorController& def = runtime_->definition();
    return runtime_->Clip(def.states[static_cast<size_t>(state)].slot).get();
}

// All conditions must hold; an empty list holds at once.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        float v = values_[static_cast<size_t>(c.parameter)];
        switch (c.mode) {
            case AnimatorCondition::Mode::If:
                if (v == 0.0f) return false;
                break;
            case AnimatorCondition::Mode::IfNot:
                if (v != 0.0f) return false;
                break;
            case AnimatorCondition::Mode::Greater:
                // A value equal to the threshold satisfies neither Greater nor Less, and neither
                // does NaN, because the comparison is negated.
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    return true;
}

// Exit times below 1 on a looping state recur in every pass; otherwise they count from the start.
bool Animator::ExitReached(const AnimatorTransition& t, const Playing& p) const {
    const AnimationClip* clip = ClipOf(p.state);
    // With exit time 0.75 on a loop, time 2.8 is at 0.8 of its pass and counts as reached, while
    // 2.6 does not. The 1e-9 absorbs rounding after Advance has stepped exactly to the exit point.
    if (clip && clip->loop && t.exitTime < 1.0f) return p.time - std::floor(p.time) >= t.exitTime - 1e-9;
    return p.time >= t.exitTime - 1e-9;
}

// Picks the first due transition in list order, with any-state transitions ahead of the state's
// own, so order in the controller is priority.
int Animator::FindTransition() const {
    const AnimatorController& def = runtime_->definition();
    const AnimatorState& st = def.states[static_cast<size_t>(current_.state)];
    auto due = [&](int index) {
        const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
        // Without this, an any-state transition whose condition stays true would restart its own
        // target over and over.
        if (t.from < 0 && t.to == current_.state && !t.canTransitionToSelf) return false;
        return ConditionsHold(t) && (!t.hasExitTime || ExitReached(t, current_));
    };
    if (!st.ignoreAnyState)
        for (int i : def.anyStateTransitions)
            if (due(i)) return i;
    for (int i : st.transitions)
        if (due(i)) return i;
    return -1;
}

void Animator::StartTransition(int index) {
    const AnimatorController& def = runtime_->definition();
    const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
    for (const auto& c : t.conditions)
        if (def.parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0.0f;  // a trigger is used up by the transition it starts
    // A zero-length transition switches at once and leaves transition_ at -1, so a stored
    // transition has a non-zero duration for later code to divide by.
    if (t.duration <= 0.0f) {
        Enter(current_, t.to, t.offset);
        transition_ = -1;
        return;
    }
    Enter(next_, t.to, t.offset);
    transition_ = index;
    transitionElapsed_ = 0.0;
}

// Seconds of play until the earliest exit-time transition whose conditions hold comes due; the
// caller stops there so the transition starts on the exact frame fraction, not a frame late.
double Animator::SecondsToExit(const Playing& p) const {
    const AnimatorController& def = runtime_->definition();
    const AnimatorState& st = def.states[static_cast<size_t>(p.state)];
    const AnimationClip* clip = ClipOf(p.state);
    // Normalized time per second: a 2 s clip at speed 1 gives 0.5. Without a clip, or at a speed
    // of 0 or less, no exit point lies ahead.
    double rate = clip ? st.speed / clip->length : 0.0;
    if (rate <= 0.0) return INFINITY;
    double best = INFINITY;
    auto consider = [&](int index) {
        const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
        if (!t.hasExitTime || !ConditionsHold(t)) return;
        if (t.from < 0 && t.to == p.state && !t.canTransitionToSelf) return;
        double target;
        if (clip->loop && t.exitTime < 1.0f) {
            double pass = std::floor(p.time);
            target = pass + t.exitTime;
            // This pass's exit point is behind, so aim for the next one. With exit time 0.75 and
            // rate 0.5, time 2.5 waits (2.75 - 2.5) / 0.5 = 0.5 s.
            if (target <= p.time) target += 1.0;
        } else {
            target = t.exitTime;
            if (target <= p.time) return;
        }
        best = std::min(best, (target - p.time) / rate);
    };
    if (!st.ignoreAnyState)
        for (int i : def.anyStateTransitions) consider(i);
    for (int i : st.transitions) consider(i);
    return best;
}

// Moves one state forward and collects the events it passes. A looping 2 s clip at 0.9 stepped by
// 0.4 s ends at 1.1: an event at 0.05 lies behind the cursor in pass 0 but fires in pass 1, at
// 1.05.
void Animator::Step(Playing& p, double seconds, std::vector<FiredEvent>& fired) {
    const AnimatorController& def = runtime_->definition();
    const AnimatorState& st = def.states[static_cast<size_t>(p.state)];
    const AnimationClipPtr& clip = runtime_->Clip(st.slot);
    if (!clip) return;
    double end = p.time + seconds * st.speed / clip->length;
    // A step too small to pass the cursor still moves time but raises nothing; a negative speed
    // leaves time where it is.
    if (!(end > p.cursor)) {
        p.time = std::max(p.time, end);
        return;
    }
    const auto& events = clip->events;
    int raised = 0;
    if (!events.empty()) {
        // The max keeps a fresh cursor just below 0 from flooring to pass -1, where an event at
        // time 1 would land on 0 and fire at the start. A clip that doesn't loop has pass 0 only,
        // so its events don't recur.
        double firstPass = clip->loop ? std::floor(std::max(p.cursor, 0.0)) : 0.0;
        double lastPass = clip->loop ? std::floor(end) : 0.0;
        for (double pass = firstPass; pass <= lastPass && raised < kMaxEventsPerStep; pass += 1.0) {
            for (size_t i = 0; i < events.size() && raised < kMaxEventsPerStep; ++i) {
                double at = pass + events[i].time;
                if (at > p.cursor && at <= end + 1e-9) {
                    fired.push_back({clip, i, epoch_});
                    ++raised;
                }
            }
        }
    }
    p.time = end;
    // Matches the tolerance used above, so an event caught just past `end` isn't raised again by
    // the next step. Events over the limit are dropped, not carried over.
    p.cursor = end + 1e-9;
}

void Animator::Advance(float dt, std::vector<FiredEvent>& fired) {
    Resolve();
    if (!Ready()) return;
    const AnimatorController& def = runtime_->definition();
    // A bad or negative dt counts as 0, which still lets transitions start.
    double remaining = std::isfinite(dt) && dt > 0.0f ? dt : 0.0;
    for (int changes = 0;; ++changes) {
        // Counts every turn of this loop, time steps included. On reaching the limit the rest of
        // the frame's time is dropped and play resumes next frame from the state reached.
        if (changes == kMaxChangesPerFrame) {
            Warn("loop " + def.name + "/" + std::to_string(current_.state),
                 "Animator on " + name() + ": the transitions of " + def.name + " go round in a loop at state \"" +
                     def.states[static_cast<size_t>(current_.state)].name + "\"");
            break;
        }
        // Looked for before the time check, so a condition set since the last frame acts even when
        // no time passes. A running transition is not interrupted by others.
        if (transition_ < 0) {
            if (int t = FindTransition(); t >= 0) {
                StartTransition(t);
                continue;
            }
        }
        if (remaining <= 0.0) break;
        if (transition_ < 0) {
            // Stops at the next exit point, and the following turn starts the transition with the
            // time left over.
            double step = std::min(remaining, SecondsToExit(current_));
            Step(current_, step, fired);
            remaining -= step;
        } else {
            const AnimatorTransition& t = def.transitions[static_cast<size_t>(transition_)];
            double step = std::min(remaining, double(t.duration) - transitionElapsed_);
            // Both states play during the transition, each at its own rate, and both raise events;
            // those of the state being left come first within a step.
            Step(current_, step, fired);
            Step(next_, step, fired);
            transitionElapsed_ += step;
            remaining -= step;
            if (transitionElapsed_ >= t.duration - 1e-9) {
                // The new state keeps its time and cursor, so events it raised during the
                // transition don't fire again.
                current_ = next_;
                next_ = {};
                transition_ = -1;
            }
        }
    }
}

AnimatorStateInfo Animator::InfoOf(const Playing& p) const {
    AnimatorStateInfo info;
    if (!runtime_ || p.state < 0) return info;
    const AnimatorState& st = runtime_->definition().states[static_cast<size_t>(p.state)];
    info.name = st.name;
    info.slot = runtime_->definition().slots[static_cast<size_t>(st.slot)];
    info.speed = st.speed;
    // Passes are kept in the number: 2.25 means a quarter into the third pass.
    info.normalizedTime = static_cast<float>(std::max(0.0, p.time));
    if (const AnimationClip* clip = ClipOf(p.state)) {
        info.clip = clip->name;
        info.pose = clip->pose;
        info.length = clip->length;
        info.loop = clip->loop;
    }
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return IsBaseLayer(layer) ? InfoOf(current_) : AnimatorStateInfo{};
}

// Empty outside a transition; until one ends, GetCurrentAnimatorStateInfo still reports the state
// being left.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    return IsBaseLayer(layer) && transition_ >= 0 ? InfoOf(next_) : AnimatorStateInfo{};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    AnimatorTransitionInfo info;
    if (!IsBaseLayer(layer) || !runtime_ || transition_ < 0) return info;
    const AnimatorTransition& t = runtime_->definition().transitions[static_cast<size_t>(transition_)];
    info.name = t.name;
    info.duration = t.duration;
    info.normalizedTime = static_cast<float>(std::clamp(transitionElapsed_ / t.duration, 0.0, 1.0));
    return info;
}

bool Animator::IsInTransition(int layer) const { return IsBaseLayer(layer) && transition_ >= 0; }

}  // namespace ash
