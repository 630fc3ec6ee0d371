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
// What a recording of the input feed adds: the primary pointer, {"t": 1.0, "pointer": [540, 300],
// "button": "down"} ("down", "up" or "move"), and single touches, {"t": 1.0, "touch": [540, 300],
// "finger": 0, "phase": "began"} ("began", "moved", "stationary", "ended", "canceled"), in the
// same reference pixels.
class InputTimeline {
public:
    struct Event {
        double t = 0;
        enum Kind { Stick, Tap, Press, Key, KeyDown, KeyUp, Pointer, Touch } kind = Stick;
        Vector2 value;
        bool release = false;  // a stick event that lets go
        std::string text;      // press: path; keys: name; pointer: "down", "up", "move"; touch: phase
        int finger = 0;        // touch
    };

    bool Parse(const std::string& json, std::string& error);
    bool empty() const { return events_.empty(); }
    bool finished() const { return next_ >= events_.size() && releases_.empty(); }
    const std::vector<Event>& events() const { return events_; }

    // Feeds every event due at `gameSeconds` (call once before each frame).
    void Apply(double gameSeconds);
    // Feeds one event now, as if it were due (a live source of input such as the automatic
    // player); taps and keys are let go at the next Apply.
    void Feed(const Event& e);

    // The timeline text of `events` (the format Parse reads), one event a line.
    static std::string Write(const std::vector<Event>& events);
    // Screen pixels to reference pixels and back, by the input's screen size.
    static Vector2 ToReference(Vector2 screen);
    static Vector2 ToScreen(Vector2 reference);

    // Who answers a press of a scene object (the interface module presses its button); without
    // one a press is logged and skipped.
    using PressHandler = std::function<bool(const std::string& path)>;
    static void SetPressHandler(PressHandler handler);
    // Sees every press a timeline hands out (presses do not pass through ash::Input).
    static void SetPressObserver(std::function<void(const std::string& path)> observer);

private:
    void Dispatch(Event e);
    void LetGo();
    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<Event> releases_;  // taps and keys to let go of on the next frame
};

}  // namespace ash
