#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"

namespace ash {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // window pixels from the bottom left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// One event handed to the feeding side of Input, as a recorder of the input feed sees it.
struct InputFeedEvent {
    enum Kind { Key, PointerMove, PointerButton, Touch, Stick } kind = Key;
    std::string key;        // Key: lower-case name
    bool down = false;      // Key, PointerButton: pressed; Stick: held (false lets go)
    int id = 0;             // PointerButton: button; Touch: finger id
    TouchPhase phase = TouchPhase::Began;
    Vector2 value;          // window pixels (pointer, touch) or stick axes
};

// Input state of the current frame. The platform layer (SDL window, or the replay of an input file)
// feeds events between frames; BeginFrame turns them into this frame's state.
class Input {
public:
    // --- queries (game and interface code) ---
    // Keys by SDL-style lower-case name: "w", "a", "up", "left", "space", "escape", "return", ...
    // Gamepad buttons are keys too, named "pad " and the button: "pad a", "pad start", "pad dpup".
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key);
    static bool GetKeyUp(const std::string& key);
    // Every key that went down this frame (for choosing a key binding).
    static std::vector<std::string> keysDown();
    // The primary pointer: the mouse's left button, or the first touch.
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vector2 mousePosition();  // window pixels from the bottom left
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Set by the replay of an input file: the on-screen stick held at these axes (null when released).
    static bool stickOverride(Vector2& axes);
    // The left stick of the connected gamepads, −1..1 with y up, its dead zone already taken out
    // (zero when none is connected or the stick rests).
    static Vector2 padStick();
    // The text typed (or pasted) this frame, UTF-8.
    static const std::string& inputString();

    // --- feeding (platform layer) ---
    static void KeyEvent(const std::string& key, bool down);
    static void PointerMoved(Vector2 position);
    static void PointerButton(int button, bool down, Vector2 position);
    static void TouchEvent(int fingerId, TouchPhase phase, Vector2 position);
    static void SetStickOverride(bool active, Vector2 axes = {});
    static void SetPadStick(Vector2 axes);
    static void TextEvent(const std::string& utf8);
    // Sees every event fed above, whoever feeds it (the window, a replay, the automatic player);
    // an empty function stops watching.
    static void SetFeedObserver(std::function<void(const InputFeedEvent&)> observer);
    // Window size in pixels, for converting reference positions.
    static void SetScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();
    // Advances to a new frame: "down" and "up" edges of the last frame end, queued events apply.
    static void BeginFrame();
    static void Reset();
};

}  // namespace ash
