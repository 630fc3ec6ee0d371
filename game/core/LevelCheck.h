#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "game/core/LevelFile.h"
#include "engine/math/Vector3.h"

namespace ash {
class PrefabLibrary;
}  // namespace ash

namespace game {


// Where the fixed portrait camera stands to frame a whole map.
struct LevelCameraPose {
    ash::Vector3 position;
    ash::Vector3 eulerAngles;  // degrees: tilt below the horizon about x
    float height = 0.0f;  // metres over the floor
    bool fits = false;    // the map is framed from no higher than the kit allows
};
LevelCameraPose FrameLevel(const LevelData& level, const LevelKit& kit);

// Where humans can walk: the map in sub-cells of about 0.1 m, walls and furniture taken away and
// shrunk by the humans' clearance, the way a navigation mesh for that agent radius is cut.
struct WalkGrid {
    int width = 0, height = 0;  // in sub-cells
    int sub = 1;                // sub-cells per map cell along each side
    std::vector<uint8_t> walkable;

    bool Walkable(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && walkable[static_cast<size_t>(y * width + x)];
    }
};
WalkGrid BuildWalkGrid(const LevelData& level, const LevelKit& kit);

// The survivor the player controls at the start: the first of the kit's order whose start is on
// the map. -1 column when there is none.
struct SurvivorStart {
    std::string name;
    int col = -1, row = -1;
};
SurvivorStart ControlledSurvivor(const LevelData& level, const LevelKit& kit);

// Every fault that makes a level unplayable: prefabs that do not exist, entities in walls, no
// survivor, no way out (exit door or elevator), a way out or a placed key that the controlled
// survivor cannot walk to (locked doors count as open: the survivor carries the key), a map too
// big for the portrait camera. `prefabs` null skips the prefab checks. Empty when the level is fine.
std::vector<ash::ContentError> CheckLevel(const LevelData& level, const LevelKit& kit, ash::PrefabLibrary* prefabs);

}  // namespace game
