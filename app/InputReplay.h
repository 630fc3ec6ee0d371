#pragma once

#include <string>

#include "engine/render/InputTimeline.h"

namespace app {

// The --input FILE of a run: the JSON timeline of ash::InputTimeline read from a file, replayed
// through the same input feed in a window and headless.
class InputReplay : public ash::InputTimeline {
public:
    // Presses of interface buttons go to the button at the path, as a click would.
    InputReplay();

    // False, with a log line naming the fault, when the file cannot be read or is malformed.
    bool Load(const std::string& path);

    // Feeds the events due now (call once before each frame). The file's times are game seconds
    // while the game runs; while game time stands still (the win and lost menus stop it) the
    // replay's clock goes on in real seconds, so a replay can press those menus' buttons.
    void ApplyNow();
    // The clock the latest ApplyNow compared the file's times with: what a recording stamps.
    double clock() const { return clock_; }

private:
    double clock_ = 0;
    double stoppedSeconds_ = 0;  // real seconds of frames that ran with game time stopped
};

}  // namespace app
