#pragma once

#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "game/core/LevelFile.h"

namespace ash {
class GameObject;
}  // namespace ash

namespace game {


// Builds a level into the active scene: the kit's roots (with the overrides of the level's light
// mode and of the level itself), then from the map walls (merged into boxes), doors, the exit,
// elevators, furniture, survivors and named points, then the level's zombies, humans (with their
// patrol routes and equipment), pickups and story objects, all under the kit's places; frames the
// map with the portrait camera and builds the navigation mesh where the module is present (and the
// kit asks for it).
// A level that fails the checks (LevelCheck.h) or any content fault builds nothing; `err` is
// the first fault.
bool BuildLevel(const LevelData& level, const LevelKit& kit, ash::ContentError& err,
                std::vector<ash::GameObject*>* roots = nullptr);

// Reads, checks and builds the level file at `levelPath` with the kit at `kitPath`.
bool LoadLevelFile(const std::string& levelPath, const std::string& kitPath, ash::ContentError& err);

}  // namespace game
