/*
 * Turns a list of oriented boxes into a tiled Detour mesh with a query object on top. The sources
 * are sorted, the walkable ones fix a tile grid, and each tile runs through the Recast pipeline on
 * its own, from voxels to regions, contours, polygons and a serialized blob. When earlier data
 * with the same settings and grid is passed in, only tiles near a changed source are built again
 * and the other blobs are shared. Blobs are finally copied into a fresh mesh. A build without
 * usable floor still returns an object, with `problem` set and no query.
 */
#include "engine/nav/NavMeshBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <tuple>

#include "engine/math/Mathf.h"

namespace ash::nav {

namespace {

// Detour area of every walkable polygon; its flag bit is what an area mask selects (mask 1).
constexpr unsigned char kWalkableArea = 0;
// 1 << 0 = 1, the same bit as the walkable bit of an area mask, which is how `MakeFilter` can pass
// a mask on as polygon flags.
constexpr unsigned short kWalkableFlags = 1 << kWalkableArea;
// The most vertices a Detour polygon can hold.
constexpr int kMaxVertsPerPoly = 6;
// Size of the search node pool. A search that runs out of nodes settles for the best polygon it
// has reached, which gives a partial path.
constexpr int kQueryNodes = 4096;

// The loop order fixes the numbering: index = 4 for +x, plus 2 for +y, plus 1 for +z, so corner 6
// is (+x, +y, -z). The face table in `Triangulate` relies on it.
void Corners(const BuildSource& s, Vector3 out[8]) {
    int i = 0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int z = -1; z <= 1; z += 2)
                out[i++] = s.center + s.rotation * Vector3(x * s.halfExtents.x, y * s.halfExtents.y, z * s.halfExtents.z);
}

// Covers each field that affects the mesh, compared exactly, so a box that moved even slightly
// counts as a different source. The values must not be NaN, which would break the sort order.
auto Key(const BuildSource& s) {
    return std::make_tuple(static_cast<int>(s.kind), s.center.x, s.center.y, s.center.z, s.halfExtents.x,
                           s.halfExtents.y, s.halfExtents.z, s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w);
}

// Convex hull of points in the xz plane (monotone chain); y of the result is unused.
std::vector<Vector3> HullXZ(std::vector<Vector3> p) {
    // The chain walk needs the points ordered by x, then z. The input must not be empty, because
    // the second pass starts from size() - 1.
    std::sort(p.begin(), p.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto cross = [](const Vector3& o, const Vector3& a, const Vector3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<Vector3> h(2 * p.size());
    size_t k = 0;
    // First chain, from the smallest x to the largest. Points that don't turn counter-clockwise
    // are popped, which also removes duplicates and collinear points: the eight corners of an
    // axis-aligned box end up as four.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The way back along the other side. `t` keeps this pass from popping points of the first
    // chain.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The walk ends on the point it began with, so that repeat is dropped.
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

// The scratch of one tile build, freed on every path out.
struct TileScratch {
    // Each pointer starts null and is filled as its stage is reached; the Recast free functions
    // accept null, so the destructor works after an exit at any stage.
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~TileScratch() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

struct Rasterized {
    std::vector<float> verts;         // 8 per box
    std::vector<int> tris;            // 12 per box
    // One entry per triangle, in step with `tris`.
    std::vector<unsigned char> areas;
};

// Triangles of the floor and obstacle boxes, once per build. A face of a floor box is walkable
// when its outward normal is within the slope limit of straight up.
void Triangulate(const std::vector<BuildSource>& sources, float maxSlope, Rasterized& r, std::vector<int>& firstTri) {
    // Corner indices per face, in the order of `kNormals`, listed around the quad so that 0-1-2
    // and 0-2-3 split it. Winding has no effect on walkability, which is decided from the normals
    // here and not by Recast.
    static const int kFaces[6][4] = {
        {0, 1, 3, 2}, {4, 6, 7, 5},  // -x, +x
        {0, 4, 5, 1}, {2, 3, 7, 6},  // -y, +y
        {0, 2, 6, 4}, {1, 5, 7, 3},  // -z, +z
    };
    static const Vector3 kNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    // A unit normal's y is the cosine of its tilt, so a limit of 45 degrees needs y of at least
    // about 0.707.
    const float minUp = std::cos(maxSlope * Mathf::Deg2Rad);
    for (const BuildSource& s : sources) {
        // Written for skipped sources too, so indices match `sources`. Floor, volume, obstacle
        // gives 0, 12, 12 and the closing 24; the volume's range is empty.
        firstTri.push_back(static_cast<int>(r.tris.size() / 3));
        if (s.kind == SourceKind::NotWalkable) continue;
        Vector3 c[8];
        Corners(s, c);
        const int base = static_cast<int>(r.verts.size() / 3);
        for (const Vector3& v : c) r.verts.insert(r.verts.end(), {v.x, v.y, v.z});
        for (int f = 0; f < 6; ++f) {
            // The normal is rotated with the box, so a floor box lying on its side is walkable on
            // whichever face now points up.
            bool walk = s.kind == SourceKind::Walkable && (s.rotation * kNormals[f]).y >= minUp;
            unsigned char area = walk ? RC_WALKABLE_AREA : RC_NULL_AREA;
            const int* q = kFaces[f];
            r.tris.insert(r.tris.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
            r.areas.insert(r.areas.end(), {area, area});
        }
    }
    // The closing entry lets the last source's triangle count be read as firstTri[i + 1] -
    // firstTri[i].
    firstTri.push_back(static_cast<int>(r.tris.size() / 3));
}

struct Derived {
    int walkableHeight, walkableClimb, walkableRadius, borderSize;
};

// Converts metres to voxels, rounding against the agent: height and radius up, climb down.
Derived Derive(const BuildSettings& s) {
    Derived d;
    d.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    d.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    // The small offset stops float noise from adding a cell: a quotient of 3.00001 gives 3, not 4.
    d.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-4f));
    // The border must exceed the erosion radius so that a tile's edge is processed with its real
    // surroundings; otherwise neighbouring tiles would not meet.
    d.borderSize = d.walkableRadius + 3;
    return d;
}

// Returns null both when the tile has no walkable surface and when a stage fails; the caller
// leaves such a tile out of the mesh. Reads only shared constant input and keeps its scratch
// local, so several threads may run it at once.
TileBlob BuildTile(rcContext& ctx, const BuildSettings& st, const TileGrid& grid, int tx, int tz,
                   const std::vector<BuildSource>& sources, const Rasterized& geo, const std::vector<int>& firstTri) {
    const Derived d = Derive(st);
    const float border = d.borderSize * st.cellSize;
    float bmin[3] = {grid.origin.x + tx * grid.tileWorld - border, grid.origin.y,
                     grid.origin.z + tz * grid.tileWorld - border};
    float bmax[3] = {grid.origin.x + (tx + 1) * grid.tileWorld + border, grid.top,
                     grid.origin.z + (tz + 1) * grid.tileWorld + border};
    // Cells per side including both borders: 64 cells with a walkable radius of 3 have a border of
    // 6, so 76.
    const int size = st.tileSize + 2 * d.borderSize;

    TileScratch s;
    s.hf = rcAllocHeightfield();
    if (!s.hf || !rcCreateHeightfield(&ctx, *s.hf, size, size, bmin, bmax, st.cellSize, st.cellHeight)) return nullptr;

    bool anyWalkable = false;
    for (size_t i = 0; i < sources.size(); ++i) {
        const BuildSource& src = sources[i];
        if (src.kind == SourceKind::NotWalkable) continue;
        Vector3 lo, hi;
        src.Bounds(lo, hi);
        // Overlap is tested in x and z against the bordered tile, so a box just outside the tile
        // still shapes its edge.
        if (lo.x > bmax[0] || hi.x < bmin[0] || lo.z > bmax[2] || hi.z < bmin[2]) continue;
        anyWalkable |= src.kind == SourceKind::Walkable;
        // The source's slice of the shared triangle list; `t0` is scaled by 3 for indices but not
        // for areas.
        const int t0 = firstTri[i], nt = firstTri[i + 1] - t0;
        if (!rcRasterizeTriangles(&ctx, geo.verts.data(), static_cast<int>(geo.verts.size() / 3), geo.tris.data() + t0 * 3,
                                  geo.areas.data() + t0, nt, *s.hf, d.walkableClimb))
            return nullptr;
    }
    // Obstacles alone can't produce a polygon, so the costly stages are skipped.
    if (!anyWalkable) return nullptr;

    // The order matters: this filter makes low obstacles within a step of the floor walkable, and
    // the next two then remove ledges and places without headroom, including any it has just
    // added.
    rcFilterLowHangingWalkableObstacles(&ctx, d.walkableClimb, *s.hf);
    rcFilterLedgeSpans(&ctx, d.walkableHeight, d.walkableClimb, *s.hf);
    rcFilterWalkableLowHeightSpans(&ctx, d.walkableHeight, *s.hf);

    s.chf = rcAllocCompactHeightfield();
    if (!s.chf || !rcBuildCompactHeightfield(&ctx, d.walkableHeight, d.walkableClimb, *s.hf, *s.chf)) return nullptr;

    // Volumes clear what they contain and the floor up to a step below them, so a body lying on
    // the floor marks the floor it lies on.
    for (const BuildSource& src : sources) {
        if (src.kind != SourceKind::NotWalkable) continue;
        Vector3 lo, hi;
        src.Bounds(lo, hi);
        if (lo.x > bmax[0] || hi.x < bmin[0] || lo.z > bmax[2] || hi.z < bmin[2]) continue;
        Vector3 c[8];
        Corners(src, c);
        std::vector<Vector3> hull = HullXZ(std::vector<Vector3>(c, c + 8));
        // A volume with no area in the xz plane has no polygon to mark.
        if (hull.size() < 3) continue;
        std::vector<float> poly;
        for (const Vector3& v : hull) poly.insert(poly.end(), {v.x, lo.y, v.z});
        // Recast takes the vertical range from the two heights, not from the polygon's y. With a
        // climb of 0.4, a volume whose bottom is at 0.3 clears floor from -0.1 up.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(hull.size()), lo.y - st.agentClimb, hi.y, RC_NULL_AREA,
                             *s.chf);
    }

    // Runs after the volumes are marked, so the agent's radius is kept clear around them as well
    // as around walls and edges.
    if (!rcErodeWalkableArea(&ctx, d.walkableRadius, *s.chf)) return nullptr;
    // The region step below floods outward from this field and needs it first.
    if (!rcBuildDistanceField(&ctx, *s.chf)) return nullptr;
    // Both sizes are in cells: isolated regions under 4 are dropped, and those under 20 are merged
    // into a neighbour where possible.
    if (!rcBuildRegions(&ctx, *s.chf, d.borderSize, 4, 20)) return nullptr;

    s.cset = rcAllocContourSet();
    // The outline may stray 1.3 cells from the voxels. Wall edges are split at 12 m, converted to
    // cells: 48 at a cell size of 0.25.
    if (!s.cset || !rcBuildContours(&ctx, *s.chf, 1.3f, static_cast<int>(12.0f / st.cellSize), *s.cset,
                                    RC_CONTOUR_TESS_WALL_EDGES))
        return nullptr;
    if (s.cset->nconts == 0) return nullptr;
    s.pmesh = rcAllocPolyMesh();
    if (!s.pmesh || !rcBuildPolyMesh(&ctx, *s.cset, kMaxVertsPerPoly, *s.pmesh)) return nullptr;
    if (s.pmesh->npolys == 0) return nullptr;
    s.dmesh = rcAllocPolyMeshDetail();
    // Next to no height samples (one per 1000 m; 0 crashes this Recast): floors are flat, and
    // sampling at the usual few cells costs more than the rest of the tile build.
    if (!s.dmesh || !rcBuildPolyMeshDetail(&ctx, *s.pmesh, *s.chf, 1000.0f, st.cellHeight, *s.dmesh)) return nullptr;

    for (int i = 0; i < s.pmesh->npolys; ++i) {
        // Recast's walkable value is replaced by Detour area 0 and its flag. A polygon with flags
        // 0 matches no include mask, so queries never return it.
        if (s.pmesh->areas[i] == RC_WALKABLE_AREA) {
            s.pmesh->areas[i] = kWalkableArea;
            s.pmesh->flags[i] = kWalkableFlags;
        } else {
            s.pmesh->flags[i] = 0;
        }
    }

    dtNavMeshCreateParams p;
    // Zeroing leaves the fields for off-mesh connections empty, as this mesh has none.
    std::memset(&p, 0, sizeof(p));
    p.verts = s.pmesh->verts;
    p.vertCount = s.pmesh->nverts;
    p.polys = s.pmesh->polys;
    p.polyAreas = s.pmesh->areas;
    p.polyFlags = s.pmesh->flags;
    p.polyCount = s.pmesh->npolys;
    p.nvp = s.pmesh->nvp;
    p.detailMeshes = s.dmesh->meshes;
    p.detailVerts = s.dmesh->verts;
    p.detailVertsCount = s.dmesh->nverts;
    p.detailTris = s.dmesh->tris;
    p.detailTriCount = s.dmesh->ntris;
    // These three are in metres, unlike the voxel counts used by the Recast stages above.
    p.walkableHeight = st.agentHeight;
    p.walkableRadius = st.agentRadius;
    p.walkableClimb = st.agentClimb;
    p.tileX = tx;
    // Detour's second tile axis is the world's z.
    p.tileY = tz;
    p.tileLayer = 0;
    // The polygon mesh's own bounds, from which Recast has already taken the border off.
    rcVcopy(p.bmin, s.pmesh->bmin);
    rcVcopy(p.bmax, s.pmesh->bmax);
    p.cs = st.cellSize;
    p.ch = st.cellHeight;
    // The tree speeds up the box search behind nearest-polygon queries.
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return nullptr;
    auto blob = std::make_shared<std::vector<unsigned char>>(data, data + dataSize);
    // Detour allocated the buffer, so Detour's own free must release it once the bytes are in the
    // shared blob.
    dtFree(data);
    return blob;
}

bool MakeGrid(const std::vector<BuildSource>& sources, const BuildSettings& st, TileGrid& grid) {
    Vector3 lo = Vector3::positiveInfinity(), hi = -Vector3::positiveInfinity();
    for (const BuildSource& s : sources) {
        if (s.kind != SourceKind::Walkable) continue;
        Vector3 a, b;
        s.Bounds(a, b);
        lo = Vector3::Min(lo, a);
        hi = Vector3::Max(hi, b);
    }
    // With no walkable source the bounds keep their infinite start values, lo above hi, and the
    // test fails.
    if (!(lo.x <= hi.x)) return false;
    grid.tileWorld = st.tileSize * st.cellSize;
    grid.origin = Vector3(lo.x, lo.y - 1.0f, lo.z);
    // Leaves room for an agent to stand on the highest floor: a top at 3 m with a 2 m agent gives
    // 6.
    grid.top = hi.y + st.agentHeight + 1.0f;
    // Rounded up so the last strip is covered: 50 m with 16 m tiles makes 4. The minimum of 1
    // covers a floor without extent.
    grid.tilesX = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / grid.tileWorld)));
    grid.tilesZ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / grid.tileWorld)));
    return true;
}

// The smallest r with 2^r >= v: 5 gives 3, and 0 or 1 gives 0.
int Log2Ceil(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

}  // namespace

void BuildSource::Bounds(Vector3& min, Vector3& max) const {
    // Extent of a rotated box along each world axis: the sum of |axis component| × half extent.
    Vector3 ax = rotation * Vector3(halfExtents.x, 0, 0), ay = rotation * Vector3(0, halfExtents.y, 0),
            az = rotation * Vector3(0, 0, halfExtents.z);
    Vector3 e(std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
              std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z));
    min = center - e;
    max = center + e;
}

bool BuildSource::operator<(const BuildSource& o) const { return Key(*this) < Key(o); }
bool BuildSource::operator==(const BuildSource& o) const { return Key(*this) == Key(o); }

NavData::~NavData() {
    // The query refers to the mesh, so it goes first. Either may be null after an empty build.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

void MakeFilter(int areaMask, dtQueryFilter& filter) {
    // The low 16 bits become the include flags, so a mask of -1 selects each flag.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
}

// `previous` may be null; it is only read, and must stay alive and unchanged until the call
// returns.
std::shared_ptr<NavData> BuildNavData(std::vector<BuildSource> sources, const BuildSettings& settings,
                                      const NavData* previous) {
    auto out = std::make_shared<NavData>();
    // The comparison with the previous sources below needs both lists in this same order.
    std::sort(sources.begin(), sources.end());
    out->settings = settings;
    out->sources = std::move(sources);
    const auto& src = out->sources;

    if (!MakeGrid(src, settings, out->grid)) {
        out->problem = "NavMeshSurface: no walkable floor among the sources; the navigation mesh is empty";
        return out;
    }
    const TileGrid& grid = out->grid;
    const int tileCount = grid.tilesX * grid.tilesZ;
    const int tileBits = std::max(1, Log2Ceil(static_cast<unsigned>(tileCount)));
    // Tile and polygon indices share 22 bits of a Detour reference; at the limit of 12 there can
    // be 4096 tiles of 1024 polygons each.
    if (tileBits > 12) {
        out->problem = "NavMeshSurface: the walkable area is too large for the tile grid; the navigation mesh is empty";
        return out;
    }

    // Tiles to rebuild: all of them, or those that a source added or removed since `previous` reaches.
    std::vector<char> dirty(tileCount, 1);
    // A changed setting or grid moves or reshapes each tile, so old blobs fit only when both are
    // identical.
    const bool reuse = previous && previous->settings == settings && previous->grid == grid &&
                       static_cast<int>(previous->tiles.size()) == tileCount;
    if (reuse) {
        std::fill(dirty.begin(), dirty.end(), 0);
        std::vector<BuildSource> changed;
        // Collects boxes found in just one of the lists. A moved box appears twice, at its old and
        // its new place, so the tiles at both are rebuilt.
        std::set_symmetric_difference(src.begin(), src.end(), previous->sources.begin(), previous->sources.end(),
                                      std::back_inserter(changed));
        const Derived d = Derive(settings);
        // A change reaches a neighbouring tile through its border cells and the erosion.
        const float reach = (d.borderSize + 1) * settings.cellSize + settings.agentRadius;
        for (const BuildSource& c : changed) {
            Vector3 lo, hi;
            c.Bounds(lo, hi);
            // With 16 m tiles, origin 0 and a reach of 2, a box from 15 to 17 covers floor(13 /
            // 16) = 0 to floor(19 / 16) = 1.
            int x0 = Mathf::FloorToInt((lo.x - reach - grid.origin.x) / grid.tileWorld);
            int x1 = Mathf::FloorToInt((hi.x + reach - grid.origin.x) / grid.tileWorld);
            int z0 = Mathf::FloorToInt((lo.z - reach - grid.origin.z) / grid.tileWorld);
            int z1 = Mathf::FloorToInt((hi.z + reach - grid.origin.z) / grid.tileWorld);
            // Clamped because obstacles and volumes may lie beyond the grid, which spans only the
            // floors.
            for (int z = std::max(0, z0); z <= std::min(grid.tilesZ - 1, z1); ++z)
                for (int x = std::max(0, x0); x <= std::min(grid.tilesX - 1, x1); ++x) dirty[z * grid.tilesX + x] = 1;
        }
    }

    Rasterized geo;
    std::vector<int> firstTri;
    // Covers all sources even for a small update, because `BuildTile` looks up triangle ranges by
    // source index.
    Triangulate(src, settings.maxSlope, geo, firstTri);
    out->tiles.resize(tileCount);
    std::vector<int> todo;
    for (int i = 0; i < tileCount; ++i) {
        if (dirty[i])
            todo.push_back(i);
        else
            out->tiles[i] = previous->tiles[i];
    }
    out->tilesRebuilt = static_cast<int>(todo.size());
    // Tiles are independent: a full build spreads them over a few threads (each writes only its
    // own slots of out->tiles), a small update stays on the calling thread.
    std::atomic<size_t> next{0};
    auto work = [&] {
        rcContext ctx(false);
        // fetch_add hands out each index once, so no two workers build the same tile.
        for (size_t k; (k = next.fetch_add(1)) < todo.size();) {
            const int i = todo[k];
            out->tiles[i] = BuildTile(ctx, settings, grid, i % grid.tilesX, i / grid.tilesX, src, geo, firstTri);
        }
    };
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // With 8 or more tiles and at least 4 hardware threads this gives 3 helpers, and the calling
    // thread makes the fourth.
    const unsigned helpers = todo.size() >= 8 ? std::min(hw, 4u) - 1 : 0;
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 0; t < helpers; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the tiles.
    }
    work();
    // The workers use locals of this function by reference and fill `out->tiles`, so they must
    // finish before anything below reads it.
    for (std::thread& t : pool) t.join();

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    // Must be the same origin and tile size that `BuildTile` used, since Detour finds a point's
    // tile from these values.
    params.orig[0] = grid.origin.x;
    params.orig[1] = grid.origin.y;
    params.orig[2] = grid.origin.z;
    params.tileWidth = grid.tileWorld;
    params.tileHeight = grid.tileWorld;
    // 20 tiles need 5 bits, which allows 32 tiles and 2^17 = 131072 polygons per tile.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    out->mesh = dtAllocNavMesh();
    if (!out->mesh || dtStatusFailed(out->mesh->init(&params))) {
        out->problem = "NavMeshSurface: could not set up the navigation mesh; it is empty";
        dtFreeNavMesh(out->mesh);
        out->mesh = nullptr;
        return out;
    }
    // Detour writes its links into the tile data, so each mesh gets its own copy of every tile and
    // the kept blobs stay pristine for the next update.
    for (const TileBlob& blob : out->tiles) {
        if (!blob) continue;
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(blob->size()), DT_ALLOC_PERM));
        if (!data) continue;
        std::memcpy(data, blob->data(), blob->size());
        // With DT_TILE_FREE_DATA the mesh owns the copy once it is added; after a failure it is
        // still ours to free.
        if (dtStatusFailed(out->mesh->addTile(data, static_cast<int>(blob->size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            continue;
        }
        // Counts only tiles that were added, so `NavMesh::available` reflects what can be queried.
        // The header sits at the start of the blob.
        out->polygonCount += reinterpret_cast<const dtMeshHeader*>(blob->data())->polyCount;
    }
    out->query = dtAllocNavMeshQuery();
    if (!out->query || dtStatusFailed(out->query->init(out->mesh, kQueryNodes))) {
        dtFreeNavMeshQuery(out->query);
        // A null query makes the NavMesh functions treat this data as no mesh at all.
        out->query = nullptr;
    }
    return out;
}

}  // namespace ash::nav
