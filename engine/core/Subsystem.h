#pragma once

namespace ash {

// An engine service hooked into the frame (input, physics, animation, audio, rendering). Subsystems
// run in the order of their `order` value within each phase.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    // Before anything else in a frame: gather input.
    virtual void BeginFrame() {}
    // One physics step of `dt` seconds of game time, after the components' FixedUpdate; dispatches
    // contacts gathered after the step.
    virtual void FixedStep(float dt) { (void)dt; }
    // After Update and the routines: advance animation (events fire here).
    virtual void Animate(float dt) { (void)dt; }
    // After LateUpdate: draw and play.
    virtual void Render() {}
    // After the end-of-frame routines and the frame's destructions.
    virtual void EndFrame() {}
    // All objects of the old scene are gone; the new one is not built yet.
    virtual void SceneUnloaded() {}

    int order = 0;
};

}  // namespace ash
