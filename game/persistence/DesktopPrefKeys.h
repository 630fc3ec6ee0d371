#pragma once

#include <string>
#include <string_view>

#include "game/persistence/PrefKeys.h"

// Preference keys of the desktop edition: the window and the keyboard's key bindings. They all
// start with "desktop.", which no key of PrefKeys.h does, so they never meet the game's own keys.
namespace game::DesktopPrefKeys {

inline constexpr std::string_view kPrefix = "desktop.";

// The window's size in screen units as it was left when not fullscreen; whether it was fullscreen
// is PrefKeys::desktopFullscreen, shared with the pause menu's switch.
inline constexpr PrefKeys::IntKey windowWidth{"desktop.windowWidth", 540};
inline constexpr PrefKeys::IntKey windowHeight{"desktop.windowHeight", 960};

// The key bound to an action ("attack", "throw", ...), by Input's key name; absent: the default.
inline std::string BindingName(std::string_view action) { return std::string(kPrefix) + "key." + std::string(action); }

}  // namespace game::DesktopPrefKeys
