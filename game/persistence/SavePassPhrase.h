#pragma once

#include <string>

namespace game::SaveSystem {

// The save file's pass phrase, a build setting (18 characters). Only files written with the same
// value can be read. Never log it.
const std::string& SavePassPhrase();

}  // namespace game::SaveSystem
