#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"

namespace ash {

// Replays a recorded input timeline through the same input feed as the window, in game seconds:
//   [{"t": 0.5, "stick": [0, 1]}, {"t": 2.0, "stick": [0, 0]}, {"t": 2.1, "tap": [540, 900]},
//    {"t": 3.0, "press": "Canvas/AttackButton"}, {"t": 4.0, "key": "space"}]
// Stick axes are −1..1 ([0, 0] or null releases the stick); taps are in 1080 × 1920 reference
// pixels from the bottom left, scaled to the screen; a tap or key goes down at its time and up on
// the next frame ("keyDown" and "keyUp" hold and release a key); presses name a scene path.
class InputTimeline {
public:
    struct Event {
        float t = 0;
        enum Kind { Stick, Tap, Press, Key, KeyDown, KeyUp } kind = Stick;
        Vector2 value;
        bool release = false;  // a stick event that lets go
        std::string text;
    };

    bool Parse(const std::string& json, std::string& error);
    bool empty() const { return events_.empty(); }
    // The events read, in time order.
    const std::vector<Event>& events() const { return events_; }
    bool finished() const { return next_ >= events_.size() && releases_.empty(); }

    // Feeds every event due at `gameSeconds` (call once before each frame).
    void Apply(double gameSeconds);

    // Who answers a press of a scene object (the interface module presses its button); without
    // one a press is logged and skipped.
    using PressHandler = std::function<bool(const std::string& path)>;
    static void SetPressHandler(PressHandler handler);

private:
    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<Event> releases_;  // taps and keys to let go of on the next frame
};

}  // namespace ash
