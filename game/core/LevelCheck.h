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


// A connected group of map cells with the same character (a door, the exit, an elevator, a piece
// of furniture) and the rectangle around it.
struct Region {
    char ch;
    int c0, r0, c1, r1;  // inclusive cell bounds
};
std::vector<Region> Regions(const LevelData& level, bool (*wanted)(CellKind));

// An elevator is a block of cells drawn kAcross wide and kDeep deep with its doors on the near
// row (towards the camera), in front of a floor where its call area is. The rectangles are in
// metres from the block's centre (x right, z away from the camera) and follow the Elevator
// prefab: the cabin and the doorway are walkable, the shaft walls round them are not, and the
// inside area is where a survivor starts the ride.
struct ElevatorLayout {
    static constexpr int kAcross = 7;
    static constexpr int kDeep = 4;
    struct Rect {
        float x0, z0, x1, z1;
        bool Holds(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    };
    static constexpr Rect kCabin{-0.95f, -0.94f, 1.0f, 0.85f};
    static constexpr Rect kDoorway{-0.76f, -1.0f, 0.82f, -0.94f};
    static constexpr Rect kInside{-0.95f, 0.0f, 1.0f, 0.8f};
    static bool Walkable(float x, float z) { return kCabin.Holds(x, z) || kDoorway.Holds(x, z); }
};
bool IsElevatorBlock(const Region& r);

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
