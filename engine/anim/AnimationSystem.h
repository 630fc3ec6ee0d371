#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"

namespace ash {

// Advances every enabled Animator once a frame (after the routines, before LateUpdate) and delivers
// the animation events they pass: each event calls the operation registered under its name by every
// component of the animator's object, switched on or not.
class AnimationSystem final : public Subsystem {
public:
    void Animate(float dt) override;

    // Called by an animator when it is enabled; it is animated from the next frame on.
    void Register(const Animator& animator);
    // Writes `line` the first time `key` is seen in this run (unknown parameters, unanswered events).
    void LogOnce(const std::string& key, const std::string& line);

private:
    void Deliver(Animator& animator, const AnimationEvent& event);

    std::vector<ObjectId> animators_;
    std::unordered_set<uint64_t> registered_;
    std::unordered_set<std::string> said_;
    std::vector<Animator::FiredEvent> fired_;
    std::vector<ObjectId> receivers_;
    bool scanned_ = false;
};

// Adds the animation subsystem to the engine (once) and registers the Animator component type.
void InstallAnimation();

}  // namespace ash
