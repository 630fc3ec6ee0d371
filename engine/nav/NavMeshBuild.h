#pragma once

// Internal to the navigation module: turning boxes into a tiled Detour mesh. Nothing here is seen
// by game code; the public types are in NavMesh.h, NavMeshSurface.h and NavMeshAgent.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace ash::nav {

enum class SourceKind : uint8_t {
    Walkable,     // floor: faces that point up (within the slope limit) can be walked on
    Obstacle,     // wall or furniture: solid, its top is never walkable
    NotWalkable,  // modifier volume: clears the walkable surface inside it (and a step below it)
};

// One box of the scene in world space.
struct BuildSource {
    SourceKind kind = SourceKind::Obstacle;
    Vector3 center;
    Vector3 halfExtents;
    Quaternion rotation;

    void Bounds(Vector3& min, Vector3& max) const;
    bool operator<(const BuildSource& o) const;
    bool operator==(const BuildSource& o) const;
};

struct BuildSettings {
    float cellSize = 0.15f;    // metres; 0.2 would erode a 1 m doorway shut at radius 0.3
    float cellHeight = 0.1f;   // metres
    float agentRadius = 0.3f;  // metres kept clear of walls and furniture
    float agentHeight = 1.8f;  // metres of headroom needed
    float agentClimb = 0.4f;   // metres of step that can be walked up
    float maxSlope = 45.0f;    // degrees
    int tileSize = 48;         // cells per tile side (7.2 m at 0.15 m)

    bool operator==(const BuildSettings&) const = default;
};

// The tile grid over the walkable bounds.
struct TileGrid {
    Vector3 origin;  // min corner (y is the bottom of the build volume)
    float top = 0.0f;
    int tilesX = 0, tilesZ = 0;
    float tileWorld = 0.0f;

    bool operator==(const TileGrid&) const = default;
};

using TileBlob = std::shared_ptr<const std::vector<unsigned char>>;

// A complete navigation mesh, immutable once made (queries only mutate the node pool of `query`,
// which belongs to the main thread). Built on any thread; swapped in whole.
class NavData {
public:
    NavData() = default;
    ~NavData();
    NavData(const NavData&) = delete;
    NavData& operator=(const NavData&) = delete;

    BuildSettings settings;
    TileGrid grid;
    std::vector<BuildSource> sources;  // sorted
    std::vector<TileBlob> tiles;       // tilesX × tilesZ, row by row; null for a tile without polygons
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygonCount = 0;
    int tilesRebuilt = 0;  // how many tiles went through Recast for this mesh
    std::string problem;   // a log line for the main thread when the mesh came out empty
};

// Builds a mesh from the sources (any thread; it logs nothing). Tiles that no changed source touches are taken over from
// `previous` when its settings and grid match. Never returns null; an empty scene gives an empty mesh.
std::shared_ptr<NavData> BuildNavData(std::vector<BuildSource> sources, const BuildSettings& settings,
                                      const NavData* previous);

// Shared query steps.
void MakeFilter(int areaMask, dtQueryFilter& filter);

}  // namespace ash::nav
