#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Json.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/base/LightMode.h"

namespace game {

// What one character of a level map stands for.
enum class CellKind {
    kFloor,      // walkable floor
    kWall,       // solid wall, full height
    kDoor,       // a door leaf in a wall opening (passable; locked ones need the key)
    kExit,       // the level's exit door
    kElevator,   // an elevator block: its cabin leads to the next level
    kFurniture,  // a movable obstacle
    kSurvivor,   // floor with a survivor's start
    kMark,       // floor with a named point that entities and the story can refer to
    kSwitch,     // a stretch of wall with the level's light switch on its face towards the floor
};

struct LegendEntry {
    CellKind kind = CellKind::kFloor;
    std::string prefab;      // what the cells are built from (walls, doors, exit, elevator, furniture, survivor)
    std::string name;        // survivor: its object name ("PlayerJason"); mark: its point name; door, exit,
                             // elevator: its object name when given
    bool locked = false;     // doors
    float strength = 0.0f;   // locked doors: how much battering they take
    float height = 2.5f;     // walls, in metres
    float rotation = 0.0f;   // furniture: turn about y, degrees (a table drawn along z is turned 90)
};

// A zombie, human or pickup placed by a level: a prefab reference ("kind" names the prefab) with
// the entries that differ from it, placed at a map cell or a named mark.
struct LevelEntity {
    std::string list;        // "zombies", "humans", "pickups"
    int index = 0;           // position in its list (for messages)
    std::string kind;        // prefab name
    std::string name;        // object name (default: the prefab's)
    ash::Vector2 cell;            // map column and row of its position (cell centres at whole numbers)
    float rotation = 0.0f;   // turn about y, degrees
    std::vector<ash::Vector2> waypoints;  // map cells of a patrol route
    ash::Json equipment;        // humans: slot -> equipment name
    ash::Json overrides;        // components/children entries over the prefab
};

// The level kit: what every level shares (legend, scene roots, where generated objects go, the
// camera rule). Read from content/levels/kit.json.
struct LevelKit {
    std::string file;
    float cellSize = 0.5f;        // metres per map cell
    float agentRadius = 0.3f;     // humans' clearance to walls, metres
    float pickupHeight = 0.5f;    // pickups are placed this high over the floor, metres
    float doorWidth = 1.0f;       // the door prefabs' leaf width, metres
    // Whether loading builds the navigation mesh; off when a component of the level builds it
    // itself once the scene is loaded.
    bool buildNavMesh = true;
    std::map<char, LegendEntry> legend;
    std::vector<ash::Json> roots;             // the scene roots every level starts from
    std::map<LightMode, std::vector<ash::Json>> lightModes;  // overrides of roots per light mode
    std::map<std::string, std::string> places;     // "walls", "doors", ... -> object path
    std::vector<std::string> survivorOrder;        // which survivor is controlled when several start
    std::string keyPrefab = "Key";
    // Fields filled from level values when the object carries the component: value -> "Type.field".
    std::map<std::string, std::string> bindings;
    // The portrait camera: vertical field of view and tilt below the horizon (degrees), screen
    // aspect (width / height), margin around the map (metres) and the largest map it frames.
    float cameraFov = 40.0f;
    float cameraPitch = 65.0f;
    float cameraAspect = 1080.0f / 1920.0f;
    float cameraMargin = 0.5f;
    float cameraMaxHeight = 40.0f;

    std::string Place(const std::string& what) const;
};

struct LevelData {
    std::string file;
    std::string text;  // the file's text, for line numbers
    int level = 0;     // the scene index the file is for (0: not said)
    LightMode lightMode = LightMode::lit;
    bool twoPlayers = false;
    // The scene is built from its `story` objects alone: none of the kit's roots (no game manager,
    // no game menu handler), no map, nothing to win (the closing scene after the last floor).
    bool ownScene = false;
    std::vector<std::string> map;  // rows from the far edge (top of the screen) to the near edge
    std::map<char, LegendEntry> legend;  // the kit's legend with the level's own entries over it
    std::vector<LevelEntity> entities;
    std::map<std::string, ash::Vector2> marks;  // named points: name -> cell
    std::vector<ash::Json> sceneOverrides;  // overrides of the kit's roots by name
    std::vector<ash::Json> story;           // further roots: the story objects

    int width() const { return map.empty() ? 0 : static_cast<int>(map.front().size()); }
    int height() const { return static_cast<int>(map.size()); }
    char At(int col, int row) const { return map[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
    const LegendEntry& Cell(int col, int row) const { return legend.at(At(col, row)); }
    // "map row R (line L), column C": where a cell is written in the file.
    std::string CellWhere(int col, int row) const;
};

// Limits far past any level we make (our maps are 24 cells wide and under 40 deep, with about ten
// zombies, humans and pickups): level files are shared between players, and one past a limit is
// refused at once, before it can cost much time or memory.
constexpr std::size_t kMaxLevelFileBytes = 1u << 20;
constexpr int kMaxMapSide = 256;         // map cells across and deep
constexpr int kMaxLevelEntities = 256;   // zombies, humans and pickups together
constexpr int kMaxWaypoints = 64;        // per entity
constexpr int kMaxLevelRoots = 64;       // scene overrides and story objects together
constexpr int kMaxLevelNumber = 110;

bool ReadLevelKit(const std::string& path, LevelKit& kit, ash::ContentError& err);
bool ParseLevelKit(ash::JsonView j, const std::string& file, LevelKit& kit, ash::ContentError& err);

// Reads a level file: its structure, its legend, that every map character is in the legend and
// that it keeps within the limits above. Whether it can be played is the checker's business
// (LevelCheck.h).
bool ReadLevelFile(const std::string& path, const LevelKit& kit, LevelData& level, ash::ContentError& err);
bool ParseLevel(std::string text, const std::string& file, const LevelKit& kit, LevelData& level, ash::ContentError& err);

// World position of a map cell's point (column, row): x grows to the right, z away from the camera;
// the map's near-left corner is the origin.
ash::Vector3 CellToWorld(const LevelData& level, const LevelKit& kit, ash::Vector2 cell, float y = 0.0f);

}  // namespace game
