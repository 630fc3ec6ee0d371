// Feeds arbitrary text to the level loader as a level file shared by a player would reach it:
// read against the game's own kit, then, when it reads, through the checker with the game's own
// prefab folder. Neither may crash, hang or grow without bound, whatever the text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/PrefabLibrary.h"
#include "engine/core/ContentPath.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"

namespace {

const game::LevelKit& Kit() {
    static const game::LevelKit kit = [] {
        game::LevelKit k;
        ash::ContentError err;
        if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), k, err)) __builtin_trap();
        return k;
    }();
    return kit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ash::PrefabLibrary prefabs(ash::ContentPath("prefabs"));
    std::string text(reinterpret_cast<const char*>(data), size);
    game::LevelData level;
    ash::ContentError err;
    if (!game::ParseLevel(std::move(text), "fuzz.json", Kit(), level, err)) {
        // A refusal always says what is wrong.
        if (err.problem.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& fault : game::CheckLevel(level, Kit(), &prefabs))
        if (fault.problem.empty()) __builtin_trap();
    return 0;
}
