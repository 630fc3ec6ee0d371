/*
 * Judges whether a level can be framed and finished, and supplies the geometry for that judgement.
 * CheckLevel leads: it collects naming and placement faults, asks FrameLevel whether the camera
 * can show the map, and only then has BuildWalkGrid make a fine grid that it floods from the start
 * picked by ControlledSurvivor. Exits, elevators, switches and keys are tested against that flood.
 * Positions pass between map cells, sub-cells (each cell split g.sub ways) and metres, and rows
 * grow toward the camera while z grows away from it. No state is kept between calls.
 */
#include "game/core/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/content/PrefabLibrary.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace game {

using namespace ash;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Side of a walk-grid sub-cell, metres: fine enough that a 1 m doorway stays open for a 0.3 m agent.
constexpr float kSubCell = 0.1f;

// Elevators are left out because only part of their block is solid; BuildWalkGrid works that out
// per sub-cell. A switch blocks like a wall, so it is reached by touching it and not by standing
// on it.
bool Blocks(CellKind k) { return k == CellKind::kWall || k == CellKind::kFurniture || k == CellKind::kSwitch; }

std::string Metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m", m);
    return buf;
}

}  // namespace

// Flood fills from each unseen wanted cell, in reading order, through its four side neighbours.
// Cells join by map character, not by kind, so two touching elevators drawn with different
// characters stay two regions. The result is a bounding box with inclusive ends, which for an L
// shape also covers cells outside the shape.
std::vector<Region> Regions(const LevelData& level, bool (*wanted)(CellKind)) {
    std::vector<Region> out;
    std::vector<uint8_t> seen(static_cast<size_t>(level.width() * level.height()), 0);
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            char ch = level.At(c, r);
            if (seen[static_cast<size_t>(r * level.width() + c)] || !wanted(level.Cell(c, r).kind)) continue;
            Region reg{ch, c, r, c, r};
            std::vector<std::pair<int, int>> stack{{c, r}};
            // Cells are marked when pushed, not when popped, so a cell with several neighbours in
            // the region enters the stack only once.
            seen[static_cast<size_t>(r * level.width() + c)] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                reg.c0 = std::min(reg.c0, x), reg.c1 = std::max(reg.c1, x);
                reg.r0 = std::min(reg.r0, y), reg.r1 = std::max(reg.r1, y);
                const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& o : d) {
                    int nx = x + o[0], ny = y + o[1];
                    if (nx < 0 || ny < 0 || nx >= level.width() || ny >= level.height()) continue;
                    if (seen[static_cast<size_t>(ny * level.width() + nx)] || level.At(nx, ny) != ch) continue;
                    seen[static_cast<size_t>(ny * level.width() + nx)] = 1;
                    stack.emplace_back(nx, ny);
                }
            }
            out.push_back(reg);
        }
    return out;
}

// Region ends are inclusive, hence the + 1: c0 = 4 and c1 = 6 is 3 cells across.
bool IsElevatorBlock(const Region& r) {
    return r.c1 - r.c0 + 1 == ElevatorLayout::kAcross && r.r1 - r.r0 + 1 == ElevatorLayout::kDeep;
}

namespace {

bool IsElevator(CellKind k) { return k == CellKind::kElevator; }

// A walk-grid sub-cell's centre in metres from an elevator block's centre (x right, z away from
// the camera).
void FromBlockCentre(const WalkGrid& g, const Region& b, float cellSize, int x, int y, float& bx, float& bz) {
    // With 1 m cells, sub = 10 and a block over columns 2 to 4, the block centre lies at 3.5 m;
    // sub-cell x = 20 has its centre at 2.05 m, so bx = -1.45. The z subtraction runs the other
    // way round because rows count toward the camera.
    const float q = cellSize / static_cast<float>(g.sub);
    bx = (static_cast<float>(x) + 0.5f) * q - (static_cast<float>(b.c0 + b.c1 + 1) * 0.5f) * cellSize;
    bz = (static_cast<float>(b.r0 + b.r1 + 1) * 0.5f) * cellSize - (static_cast<float>(y) + 0.5f) * q;
}

}  // namespace

// Two nested bisections: for each trial height, centre() finds the depth that centres the map, and
// fits() tests the result. The pose carries the height even when the map does not fit, since
// CheckLevel quotes it in its message.
LevelCameraPose FrameLevel(const LevelData& level, const LevelKit& kit) {
    LevelCameraPose pose;
    const float tanV = std::tan(kit.cameraFov * 0.5f * kDegToRad);
    const float tanH = tanV * kit.cameraAspect;
    const Quaternion turn = Quaternion::Euler(kit.cameraPitch, 0.0f, 0.0f);
    // The inverse rotation brings a world offset into camera space, where z is the distance ahead
    // of the lens and can divide x and y.
    const Quaternion inverse = Quaternion::Inverse(turn);
    // What has to be seen: the map with its margin, from the floor to the top of its tallest wall.
    float top = 0.0f;
    // Looked up with at(), so every map character must have a legend entry. A map without walls
    // leaves top at 0 and is framed as a flat floor.
    for (const auto& row : level.map)
        for (char ch : row)
            if (level.legend.at(ch).kind == CellKind::kWall) top = std::max(top, level.legend.at(ch).height);
    const float m = kit.cameraMargin;
    const float w = level.width() * kit.cellSize, d = level.height() * kit.cellSize;
    // The eight corners of the box are enough: while they are all in front of the camera,
    // everything inside the box projects between them.
    std::vector<Vector3> corners;
    for (float x : {-m, w + m})
        for (float z : {-m, d + m})
            for (float y : {0.0f, top}) corners.push_back(Vector3{x, y, z});
    const float cx = w * 0.5f;

    // Screen extents of the corners from a camera at height h and depth z (x in the middle), in
    // units of the half screen; false when a corner is behind the camera.
    struct Extent {
        float minX, maxX, minY, maxY;
    };
    // An extent of -1 to 1 fills the screen on that axis. On a false return `e` is only partly
    // filled, so callers must test the result before reading it.
    auto extent = [&](float h, float z, Extent& e) {
        e = Extent{1e9f, -1e9f, 1e9f, -1e9f};
        for (const Vector3& c : corners) {
            Vector3 p = inverse * (c - Vector3{cx, h, z});
            if (p.z <= 0.01f) return false;
            float sx = p.x / (p.z * tanH), sy = p.y / (p.z * tanV);
            e.minX = std::min(e.minX, sx), e.maxX = std::max(e.maxX, sx);
            e.minY = std::min(e.minY, sy), e.maxY = std::max(e.maxY, sy);
        }
        return true;
    };
    // For a height, the depth that puts the map in the middle of the screen: moving the camera
    // forward moves every point down the screen.
    auto centre = [&](float h) {
        // The bisection starts well behind the near edge and ends at the far edge. A corner behind
        // the camera means it stands too far forward, the same verdict as a map sitting below the
        // middle, so both pull `hi` back. Returning `lo` gives the side where the corners were
        // still in front.
        float lo = -m - 4.0f * h - 10.0f, hi = d + m;
        for (int i = 0; i < 60; ++i) {
            float mid = 0.5f * (lo + hi);
            Extent e;
            if (!extent(h, mid, e) || e.maxY + e.minY < 0.0f) hi = mid;
            else lo = mid;
        }
        return lo;
    };
    auto fits = [&](float h) {
        Extent e;
        return extent(h, centre(h), e) && e.maxX <= 1.0f && e.minX >= -1.0f && e.maxY <= 1.0f && e.minY >= -1.0f;
    };
    // The lowest camera that frames it all.
    float lo = top + 0.1f, hi = std::max(kit.cameraMaxHeight, top + 1.0f) * 8.0f;
    // The search reaches at least eight times the allowed height, so that an oversized map still
    // gets a real height to report: a limit of 20 m with 3 m walls searches from 3.1 m to 160 m.
    // If even that fails, position and angles keep their defaults and only the height is set.
    if (!fits(hi)) {
        pose.height = hi;
        pose.fits = false;
        return pose;
    }
    for (int i = 0; i < 50; ++i) {
        float mid = 0.5f * (lo + hi);
        (fits(mid) ? hi : lo) = mid;
    }
    // The loop only moves `hi` to heights that passed fits(), so `hi` is the value to use; `lo`
    // may be just too low.
    pose.height = hi;
    pose.position = Vector3{cx, hi, centre(hi)};
    pose.eulerAngles = Vector3{kit.cameraPitch, 0.0f, 0.0f};
    // The small tolerance keeps bisection rounding from refusing a map that needs exactly the
    // limit. Above the limit the pose is still complete, but marked as not fitting.
    pose.fits = hi <= kit.cameraMaxHeight + 1e-4f;
    return pose;
}

// Marks solid sub-cells first, then keeps those where a disk of the agent's radius touches nothing
// solid. The agent can afterwards be treated as a point. With 0.1 m sub-cells and a 0.3 m radius,
// a 1 m doorway of 10 sub-cells keeps its middle 4.
WalkGrid BuildWalkGrid(const LevelData& level, const LevelKit& kit) {
    WalkGrid g;
    // The sub-cell size is adjusted so that a whole number fits in a cell. The floor of 1 matters
    // for tiny cells: 0.04 m would round to 0 and the next division would be by zero.
    g.sub = std::max(1, static_cast<int>(std::lround(kit.cellSize / kSubCell)));
    g.width = level.width() * g.sub;
    g.height = level.height() * g.sub;
    float q = kit.cellSize / static_cast<float>(g.sub);
    std::vector<uint8_t> blocked(static_cast<size_t>(g.width * g.height), 0);
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c)
            if (Blocks(level.Cell(c, r).kind))
                for (int y = 0; y < g.sub; ++y)
                    for (int x = 0; x < g.sub; ++x)
                        blocked[static_cast<size_t>((r * g.sub + y) * g.width + c * g.sub + x)] = 1;
    // Elevators: the shaft walls round the cabin block the way; the doors open for the survivor.
    for (const Region& b : Regions(level, IsElevator))
        for (int y = b.r0 * g.sub; y < (b.r1 + 1) * g.sub; ++y)
            for (int x = b.c0 * g.sub; x < (b.c1 + 1) * g.sub; ++x) {
                // A block of the wrong size has no layout to test against, so all of it is solid.
                float bx = 0.0f, bz = 0.0f;
                FromBlockCentre(g, b, kit.cellSize, x, y, bx, bz);
                if (!IsElevatorBlock(b) || !ElevatorLayout::Walkable(bx, bz))
                    blocked[static_cast<size_t>(y * g.width + x)] = 1;
            }

    // Sub-cell offsets whose square comes nearer than the agent radius to a sub-cell's centre.
    int reach = static_cast<int>(std::ceil(kit.agentRadius / q + 0.5f));
    // Example with radius 0.3 and q = 0.1: reach is 4, and offset 3 has its near edge at 0.25,
    // inside the radius, while offset 4 has it at 0.35, outside. The square of side 2 * reach + 1
    // therefore always covers the disk, which the shortcut below depends on.
    std::vector<std::pair<int, int>> disk;
    float r2 = kit.agentRadius * kit.agentRadius;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // Distance to the near edge of the other square, not to its centre; it is zero for the
            // agent's own row or column.
            float ex = std::max(0.0f, std::abs(dx) * q - q * 0.5f);
            float ey = std::max(0.0f, std::abs(dy) * q - q * 0.5f);
            // The margin leaves out squares that exactly touch the radius, so rounding does not
            // narrow a gap the agent just fits.
            if (ex * ex + ey * ey < r2 - 1e-6f) disk.emplace_back(dx, dy);
        }
    // Blocked sub-cells summed over rectangles: a sub-cell with none in the square around it is
    // clear without walking the disk.
    const int sw = g.width + 1;
    // One extra row and column of zeros stand before the grid, so rectangles starting at 0 need no
    // special case.
    std::vector<int> sum(static_cast<size_t>(sw * (g.height + 1)), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            sum[static_cast<size_t>((y + 1) * sw + x + 1)] = blocked[static_cast<size_t>(y * g.width + x)] +
                                                             sum[static_cast<size_t>(y * sw + x + 1)] +
                                                             sum[static_cast<size_t>((y + 1) * sw + x)] -
                                                             sum[static_cast<size_t>(y * sw + x)];
    auto blockedIn = [&](int x0, int y0, int x1, int y1) {  // inclusive, inside the grid
        return sum[static_cast<size_t>((y1 + 1) * sw + x1 + 1)] - sum[static_cast<size_t>(y0 * sw + x1 + 1)] -
               sum[static_cast<size_t>((y1 + 1) * sw + x0)] + sum[static_cast<size_t>(y0 * sw + x0)];
    };
    g.walkable.assign(blocked.size(), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            if (blocked[static_cast<size_t>(y * g.width + x)]) continue;
            // The bounds come first because blockedIn does not check them. Sub-cells near the edge
            // go on to the disk test, which treats the outside as wall.
            if (x >= reach && y >= reach && x + reach < g.width && y + reach < g.height &&
                blockedIn(x - reach, y - reach, x + reach, y + reach) == 0) {
                g.walkable[static_cast<size_t>(y * g.width + x)] = 1;
                continue;
            }
            bool clear = true;
            for (auto [dx, dy] : disk) {
                int nx = x + dx, ny = y + dy;
                // Beyond the map edge counts as wall.
                if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height || blocked[static_cast<size_t>(ny * g.width + nx)]) {
                    clear = false;
                    break;
                }
            }
            g.walkable[static_cast<size_t>(y * g.width + x)] = clear;
        }
    return g;
}

// Picks the survivor whose name comes earliest in the kit's order. Unlisted names all rank after
// the list, and equal ranks keep the first in reading order. A negative col in the result means
// the map has no survivor.
SurvivorStart ControlledSurvivor(const LevelData& level, const LevelKit& kit) {
    SurvivorStart best;
    size_t bestRank = SIZE_MAX;
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            const LegendEntry& e = level.Cell(c, r);
            if (e.kind != CellKind::kSurvivor) continue;
            size_t rank = kit.survivorOrder.size();
            for (size_t i = 0; i < kit.survivorOrder.size(); ++i)
                if (kit.survivorOrder[i] == e.name) rank = i;
            if (best.col < 0 || rank < bestRank) {
                best = SurvivorStart{e.name, c, r};
                bestRank = rank;
            }
        }
    return best;
}

// Faults are gathered instead of stopping at the first, and an empty list means the level passed.
// Early returns happen only where the walk has no start or is not worth doing. Null `prefabs`
// skips the name checks and leaves the rest in force.
std::vector<ContentError> CheckLevel(const LevelData& level, const LevelKit& kit, PrefabLibrary* prefabs) {
    std::vector<ContentError> errors;
    auto add = [&](std::string where, std::string problem) {
        errors.push_back(ContentError{level.file, std::move(where), std::move(problem)});
    };
    // A scene of its own (the closing scene) has no map to walk and nothing to win: its reader
    // already refused everything but its story objects, and building them is what checks them.
    if (level.ownScene) return errors;

    // Prefabs named by the legend (for characters used on the map) and by the entities.
    if (prefabs) {
        // A set, so a character used in many cells is reported once.
        std::set<char> used;
        for (const auto& row : level.map) used.insert(row.begin(), row.end());
        for (char ch : used) {
            const LegendEntry& e = level.legend.at(ch);
            if (!e.prefab.empty() && !prefabs->Exists(e.prefab))
                add(std::string("legend \"") + ch + "\"", "unknown prefab \"" + e.prefab + "\"");
        }
        for (const auto& ent : level.entities)
            if (!prefabs->Exists(ent.kind))
                add(ent.list + "[" + std::to_string(ent.index) + "]", "unknown prefab \"" + ent.kind + "\"");
    }

    for (const auto& ent : level.entities) {
        // Entity cells may be fractional, with whole numbers at cell centres: 2.4 is tested as
        // cell 2 and 2.6 as cell 3.
        int c = static_cast<int>(std::lround(ent.cell.x)), r = static_cast<int>(std::lround(ent.cell.y));
        if (Blocks(level.Cell(c, r).kind))
            add(ent.list + "[" + std::to_string(ent.index) + "]",
                "placed inside a wall or furniture at " + level.CellWhere(c, r));
        for (size_t w = 0; w < ent.waypoints.size(); ++w) {
            int wc = static_cast<int>(std::lround(ent.waypoints[w].x)), wr = static_cast<int>(std::lround(ent.waypoints[w].y));
            if (Blocks(level.Cell(wc, wr).kind))
                add(ent.list + "[" + std::to_string(ent.index) + "].waypoints[" + std::to_string(w) + "]",
                    "inside a wall or furniture at " + level.CellWhere(wc, wr));
        }
    }

    SurvivorStart start = ControlledSurvivor(level, kit);
    int survivors = 0;
    std::vector<std::pair<int, int>> exits;
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            CellKind k = level.Cell(c, r).kind;
            if (k == CellKind::kSurvivor) ++survivors;
            if (k == CellKind::kExit) exits.emplace_back(c, r);
        }
    const std::vector<Region> elevators = Regions(level, IsElevator);
    for (const Region& b : elevators)
        if (!IsElevatorBlock(b))
            add(level.CellWhere(b.c0, b.r0), "an elevator is drawn " + std::to_string(ElevatorLayout::kAcross) +
                                                 " cells across and " + std::to_string(ElevatorLayout::kDeep) +
                                                 " deep, its doors on the near row");
    if (start.col < 0) add("map", "no survivor starts on the map");
    if (level.twoPlayers && survivors < 2) add("map", "a two-survivor level needs two survivor starts");
    if (exits.empty() && elevators.empty()) add("map", "no way out: the map has no exit door and no elevator");

    LevelCameraPose cam = FrameLevel(level, kit);
    if (!cam.fits)
        add("map", "the map (" + Metres(level.width() * kit.cellSize) + " by " + Metres(level.height() * kit.cellSize) +
                       ") does not fit the portrait camera: it would stand " + Metres(cam.height) +
                       " high, at most " + Metres(kit.cameraMaxHeight) + " is allowed");

    // A map the camera cannot frame is refused whatever else holds: the walk over it is not worth its
    // cost.
    if (start.col < 0 || !cam.fits) return errors;

    // Walk from the start over the walk grid.
    WalkGrid g = BuildWalkGrid(level, kit);
    // Stays -1 when the start cell has no walkable sub-cell, which is reported below instead of
    // walking from an invalid index.
    int sx = -1, sy = -1;
    {
        // The start sub-cell: the walkable one nearest the start cell's centre.
        int cx = start.col * g.sub + g.sub / 2, cy = start.row * g.sub + g.sub / 2;
        int bestD = INT32_MAX;
        for (int y = start.row * g.sub; y < (start.row + 1) * g.sub; ++y)
            for (int x = start.col * g.sub; x < (start.col + 1) * g.sub; ++x)
                if (g.Walkable(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) < bestD) {
                    bestD = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    sx = x;
                    sy = y;
                }
    }
    if (sx < 0) {
        add(level.CellWhere(start.col, start.row), start.name + " starts too close to a wall to move");
        return errors;
    }
    std::vector<uint8_t> seen(g.walkable.size(), 0);
    // `open` is a queue that is never shortened: `next` moves along it while new sub-cells are
    // appended. It is read by index because appending may move the storage.
    std::vector<int> open{sy * g.width + sx};
    seen[static_cast<size_t>(sy * g.width + sx)] = 1;
    for (size_t next = 0; next < open.size(); ++next) {
        int x = open[next] % g.width, y = open[next] / g.width;
        const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (auto& d : dirs) {
            int nx = x + d[0], ny = y + d[1];
            // The walkable test comes before the `seen` lookup, whose index only has meaning
            // inside the grid.
            if (!g.Walkable(nx, ny) || seen[static_cast<size_t>(ny * g.width + nx)]) continue;
            // No cutting corners between two blocked sub-cells.
            if (d[0] && d[1] && (!g.Walkable(x + d[0], y) || !g.Walkable(x, y + d[1]))) continue;
            seen[static_cast<size_t>(ny * g.width + nx)] = 1;
            open.push_back(ny * g.width + nx);
        }
    }
    // A place counts as reached when the survivor gets within its clearance of it (touching it).
    float q = kit.cellSize / static_cast<float>(g.sub);
    // Solid things are never walkable themselves, so the margin has to span the agent's clearance.
    // With radius 0.3 and q = 0.1 it is 4, exactly the distance of the nearest walkable sub-cell
    // straight out from a wall; without the + 1 no switch could be reached.
    int touch = static_cast<int>(std::ceil(kit.agentRadius / q)) + 1;
    auto reached = [&](float x0, float y0, float x1, float y1) {  // a rectangle in sub-cells
        for (int y = static_cast<int>(std::floor(y0)) - touch; y <= static_cast<int>(std::ceil(y1)) + touch; ++y)
            for (int x = static_cast<int>(std::floor(x0)) - touch; x <= static_cast<int>(std::ceil(x1)) + touch; ++x)
                if (g.Walkable(x, y) && seen[static_cast<size_t>(y * g.width + x)]) return true;
        return false;
    };
    // Starts true when the map has no way out at all, as that is already reported. It also means
    // that below, when `out` is false, one of the two lists has a front element.
    bool out = exits.empty() && elevators.empty();
    for (auto [c, r] : exits)
        if (reached(float(c * g.sub), float(r * g.sub), float((c + 1) * g.sub - 1), float((r + 1) * g.sub - 1))) out = true;
    // An elevator takes the survivors away only from its inside area, behind its doors.
    for (const Region& b : elevators) {
        if (!IsElevatorBlock(b)) continue;
        for (int y = b.r0 * g.sub; y < (b.r1 + 1) * g.sub && !out; ++y)
            for (int x = b.c0 * g.sub; x < (b.c1 + 1) * g.sub; ++x) {
                float bx = 0.0f, bz = 0.0f;
                FromBlockCentre(g, b, kit.cellSize, x, y, bx, bz);
                // No touch margin here, unlike exits: the walk must have arrived on a sub-cell of
                // the inside area itself.
                if (ElevatorLayout::kInside.Holds(bx, bz) && g.Walkable(x, y) && seen[static_cast<size_t>(y * g.width + x)]) {
                    out = true;
                    break;
                }
            }
    }
    if (!out) {
        const bool door = !exits.empty();
        add(door ? level.CellWhere(exits.front().first, exits.front().second)
                 : level.CellWhere(elevators.front().c0, elevators.front().r0),
            "the way out cannot be reached from " + start.name + "'s start");
    }
    // One reachable exit is enough, but every switch must be reachable. The - 1 makes the
    // rectangle end on the cell's own last sub-cell.
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c)
            if (level.Cell(c, r).kind == CellKind::kSwitch &&
                !reached(float(c * g.sub), float(r * g.sub), float((c + 1) * g.sub - 1), float((r + 1) * g.sub - 1)))
                add(level.CellWhere(c, r), "the light switch cannot be reached from " + start.name + "'s start");
    for (const auto& ent : level.entities) {
        if (ent.list != "pickups" || ent.kind != kit.keyPrefab) continue;
        // Converts a cell position to sub-cell indices, keeping the fraction: cell 2 with sub = 10
        // gives 24.5, the middle of sub-cells 20 to 29. The key is a single point, so both corners
        // passed to reached() are the same.
        float x = (ent.cell.x + 0.5f) * g.sub - 0.5f, y = (ent.cell.y + 0.5f) * g.sub - 0.5f;
        if (!reached(x, y, x, y)) {
            int c = static_cast<int>(std::lround(ent.cell.x)), r = static_cast<int>(std::lround(ent.cell.y));
            add(level.CellWhere(c, r), "the key cannot be reached from " + start.name + "'s start");
        }
    }
    return errors;
}

}  // namespace game
