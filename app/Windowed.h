#pragma once

#include "app/CommandLine.h"

namespace app {

// Runs the game in a window until it is closed or the game quits. Returns the exit status.
int RunWindowed(const Options& options);

}  // namespace app
