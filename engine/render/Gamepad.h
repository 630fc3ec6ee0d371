#pragma once

#include <string>

union SDL_Event;

namespace ash {

// Gamepads through SDL's game-controller interface, plugged in before or during the run. Their
// buttons arrive in ash::Input as keys named "pad " and SDL's button name ("pad a", "pad b",
// "pad x", "pad y", "pad start", "pad back", "pad leftshoulder", "pad dpup", ...); the left stick
// of the pad moved last is Input::padStick(). A pad pulled out lets go of its buttons and stick.
class Gamepads {
public:
    // Starts SDL's game-controller support and opens the pads already attached. False, with a log
    // line, when the platform has none (the game then plays without pads). Each Init that
    // succeeded is matched by one Shutdown (every window holds the pads while it is open).
    static bool Init();
    static void Shutdown();
    // Takes the controller events of SDL's queue (the window passes every event here).
    static void HandleEvent(const SDL_Event& e);
    static int connected();
    // The name of the first connected pad, or empty.
    static std::string firstName();

    // Stick travel under this fraction of full deflection counts as rest (worn sticks drift).
    static constexpr float kDeadZone = 0.2f;
};

}  // namespace ash
