#pragma once

#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"

namespace game {

// A level's lighting, as its file sets it and the light switches change it.
enum class LightMode {
    lit = 0,          // no dark mechanics: no carried light
    dark = 1,         // the level's light is off; zombies see only a survivor whose light is on
    lightBackOn = 2,  // switched back on: the carried light exists but is off, the level is lit
};

}  // namespace game

template <>
struct ash::EnumNames<game::LightMode> {
    static constexpr std::pair<std::string_view, game::LightMode> entries[] = {
        {"lit", game::LightMode::lit}, {"dark", game::LightMode::dark}, {"lightBackOn", game::LightMode::lightBackOn}};
};
