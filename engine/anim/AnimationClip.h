#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ash {

// A call into the components of the animated object at a point of a clip.
struct AnimationEvent {
    float time = 0.0f;     // normalised: 0 = start of the clip, 1 = its end
    std::string function;  // the event name a component registers (TypeBuilder::Event)
    std::string argument;  // text handed to the operation; empty when it takes none
};

// A clip as the game logic sees it: how long it lasts, whether it repeats, and the events it raises.
// The pose itself is drawn procedurally by the renderer from `name` and `pose`.
struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds at speed 1
    bool loop = false;
    std::string pose;     // kind of movement for the procedural renderer ("walk", "punch", "fall"...)
    std::vector<AnimationEvent> events;  // sorted by time
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace ash
