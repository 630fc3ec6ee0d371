#pragma once

#include <string>

#include "app/CommandLine.h"

namespace app {

// One run of the game with the given options, in a window or headless. Returns the exit status.
int RunGame(const Options& options);

// The level file the automatic player plans on: the one named, or the file of the level asked for;
// empty when the loader chooses the level.
std::string AutoplayLevelFile(const Options& options);

// The one-line outcome a headless run prints last.
std::string SummaryLine();

}  // namespace app
