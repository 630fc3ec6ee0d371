#pragma once

#include <string>

#include "app/CommandLine.h"

namespace app {

// One run of the game with the given options, in a window or headless. Returns the exit status.
int RunGame(const Options& options);

// The one-line outcome a headless run prints last.
std::string SummaryLine();

}  // namespace app
