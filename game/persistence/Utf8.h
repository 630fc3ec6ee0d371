#pragma once

#include <string_view>

namespace game {

// True when `s` is well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);

}  // namespace game
