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
};

}  // namespace app
