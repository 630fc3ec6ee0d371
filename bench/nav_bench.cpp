// Navigation costs on a level-sized scene: a 30 m × 30 m floor split into 25 rooms (6 m, each wall
// with a 1 m doorway) holding 40 furniture boxes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace {

using ash::Vector3;

constexpr float kRoom = 6.0f;
constexpr int kRooms = 5;
// Half the floor's side: 6 × 5 × 0.5 = 15, so the level spans -15 to 15 in x and z, centred on the
// origin.
constexpr float kHalf = kRoom * kRooms * 0.5f;

ash::GameObject* Box(const char* tag, const Vector3& center, const Vector3& size) {
    auto* g = ash::GameObject::Create(tag);
    g->tag = tag;
    g->transform()->SetPosition(center);
    g->AddComponent<ash::BoxCollider>()->SetSize(size);
    return g;
}

// Borrowed pointers to objects made in the engine's scene. The benchmarks use them only until the
// Engine::Reset that ends each one.
struct Level {
    ash::NavMeshSurface* surface = nullptr;
    std::vector<ash::GameObject*> furniture;
    ash::NavMeshModifierVolume* body = nullptr;
};

// Wall along x (alongX) or z at the given line, one room long, with a 1 m doorway in its middle.
void WallWithDoorway(bool alongX, float line, float from) {
    // With 6 m rooms seg is 2.5, so the two pieces cover 0 to 2.5 and 3.5 to 6 from the start of
    // the wall, leaving the doorway from 2.5 to 3.5.
    const float seg = (kRoom - 1.0f) * 0.5f;
    for (float start : {from, from + seg + 1.0f}) {
        float mid = start + seg * 0.5f;
        if (alongX)
            Box("wall", {mid, 1.25f, line}, {seg, 2.5f, 0.2f});
        else
            Box("wall", {line, 1.25f, mid}, {0.2f, 2.5f, seg});
    }
}

// Resets the engine first, so each benchmark starts from the same scene, then installs physics and
// navigation before adding anything. BuildNavMesh comes last because the floor, walls, furniture
// and body volume must exist when the mesh is built.
Level MakeLevel() {
    ash::Engine::Reset();
    ash::InstallPhysics();
    ash::InstallNavigation();
    Level lv;
    // The box is 0.2 m thick and centred at -0.1, which puts its top face at y = 0, where the
    // walls and furniture stand.
    Box("Ground", {0, -0.1f, 0}, {kHalf * 2, 0.2f, kHalf * 2})->name = "Ground";
    // Outer walls.
    Box("wall", {0, 1.25f, -kHalf}, {kHalf * 2, 2.5f, 0.2f});
    Box("wall", {0, 1.25f, kHalf}, {kHalf * 2, 2.5f, 0.2f});
    Box("wall", {-kHalf, 1.25f, 0}, {0.2f, 2.5f, kHalf * 2});
    Box("wall", {kHalf, 1.25f, 0}, {0.2f, 2.5f, kHalf * 2});
    for (int i = 1; i < kRooms; ++i)
        for (int j = 0; j < kRooms; ++j) {
            // i runs over the four inner lines (-9, -3, 3 and 9) and j over the five rooms along
            // each, giving 20 walls per direction.
            WallWithDoorway(true, -kHalf + i * kRoom, -kHalf + j * kRoom);
            WallWithDoorway(false, -kHalf + i * kRoom, -kHalf + j * kRoom);
        }
    // 40 pieces in the room corners, clear of the doorways.
    for (int k = 0; k < 40; ++k) {
        // Pieces 0 to 24 give each room one piece, and 25 to 39 give rooms 0 to 14 a second. Since
        // 25 is odd, both corner bits differ between the two: room 0 gets corner 0 from k = 0 and
        // corner 3 from k = 25, diagonally opposite, so they never overlap.
        int room = k % 25, corner = k / 25 + (k % 2) * 2;
        float cx = -kHalf + (room % kRooms + 0.5f) * kRoom, cz = -kHalf + (room / kRooms + 0.5f) * kRoom;
        float ox = (corner & 1) ? 1.6f : -1.6f, oz = (corner & 2) ? 1.6f : -1.6f;
        lv.furniture.push_back(Box("furniture", {cx + ox, 0.5f, cz + oz}, {0.9f, 1.0f, 0.6f}));
    }
    auto* v = ash::GameObject::Create("Body");
    v->transform()->SetPosition({0.5f, 0.15f, 0.5f});
    lv.body = v->AddComponent<ash::NavMeshModifierVolume>();
    lv.body->size = {1.6f, 0.3f, 0.5f};
    lv.surface = ash::GameObject::Create("NavMeshSurface")->AddComponent<ash::NavMeshSurface>();
    lv.surface->BuildNavMesh();
    return lv;
}

// Points in every room, for the queries.
std::vector<Vector3> RoomPoints() {
    // Points are stored row by row, index r being column r % 5 and row r / 5. The small offset
    // moves them off the exact room centre: room 0 gives (-11.7, 0, -12.2).
    std::vector<Vector3> pts;
    for (int r = 0; r < kRooms * kRooms; ++r)
        pts.push_back({-kHalf + (r % kRooms + 0.5f) * kRoom + 0.3f, 0, -kHalf + (r / kRooms + 0.5f) * kRoom - 0.2f});
    return pts;
}

void BM_FullBuild(benchmark::State& state) {
    Level lv = MakeLevel();
    for (auto _ : state) lv.surface->BuildNavMesh();
    // Both counters are read after the loop, so they describe the last build.
    state.counters["polygons"] = ash::NavigationSystem::Current()->data()->polygonCount;
    state.counters["tiles"] = ash::NavigationSystem::Current()->data()->tilesRebuilt;
    ash::Engine::Reset();
}
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond);

// What an update costs the main thread: gathering the sources and handing them to the worker.
// The worker's time is measured apart (manual time = main thread only).
void UpdateBench(benchmark::State& state, bool moveFurniture) {
    Level lv = MakeLevel();
    ash::NavigationSystem* sys = ash::NavigationSystem::Current();
    double workerSeconds = 0.0;
    int tiles = 0, n = 0;
    for (auto _ : state) {
        if (moveFurniture) {
            // Piece 7 stands at z = -4.4 and alternates between there and -3.9. The parity of n
            // undoes each move on the next pass, so it neither drifts nor reaches the wall at z =
            // -3.
            auto* t = lv.furniture[7]->transform();
            Vector3 p = t->position();
            t->SetPosition({p.x, p.y, p.z + ((n & 1) ? -0.5f : 0.5f)});
        } else {
            lv.body->SetEnabled(!lv.body->enabled());
        }
        auto t0 = std::chrono::steady_clock::now();
        lv.surface->UpdateNavMesh();
        auto t1 = std::chrono::steady_clock::now();
        // Completes the update before the next pass changes the scene again, and before
        // tilesRebuilt is read for this one. The time spent here goes to worker_ms and stays out
        // of the iteration time.
        sys->FinishUpdates();
        auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        workerSeconds += std::chrono::duration<double>(t2 - t1).count();
        tiles += sys->data()->tilesRebuilt;
        ++n;
    }
    state.counters["worker_ms"] = workerSeconds * 1000.0 / n;
    state.counters["tiles_rebuilt"] = static_cast<double>(tiles) / n;
    ash::Engine::Reset();
}
void BM_UpdateMainThread_FurnitureMoved(benchmark::State& state) { UpdateBench(state, true); }
void BM_UpdateMainThread_BodyVolumeToggled(benchmark::State& state) { UpdateBench(state, false); }
BENCHMARK(BM_UpdateMainThread_FurnitureMoved)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateMainThread_BodyVolumeToggled)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    Level lv = MakeLevel();
    std::vector<Vector3> pts = RoomPoints();
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        ash::NavMeshHit hit;
        // The query starts 0.5 m above the floor, so it has to find the mesh below rather than
        // start on it. The result adds 0 or 1, making the found counter the share of queries that
        // hit.
        found += ash::NavMesh::SamplePosition(pts[i++ % pts.size()] + Vector3(0, 0.5f, 0), hit, 5.0f, 1);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = static_cast<double>(found) / state.iterations();
    ash::Engine::Reset();
}
BENCHMARK(BM_SamplePosition);

// Paths between rooms (1 to 8 rooms apart, through doorways and round furniture).
void BM_CalculatePath(benchmark::State& state) {
    Level lv = MakeLevel();
    std::vector<Vector3> pts = RoomPoints();
    size_t i = 0;
    int complete = 0;
    ash::NavMeshPath path;
    for (auto _ : state) {
        const Vector3& a = pts[i % pts.size()];
        // The stride of 7 scatters the goals while the starts go round in order: 0 to 3, 1 to 10,
        // 2 to 17. With 25 points the pairs repeat after 25 iterations.
        const Vector3& b = pts[(i * 7 + 3) % pts.size()];
        ++i;
        ash::NavMesh::CalculatePath(a, b, 1, path);
        // Counts only complete paths, so the counter falls below 1 if some pair of rooms is not
        // connected, which would also change what the timing means.
        complete += path.status == ash::NavMeshPathStatus::PathComplete;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["complete"] = static_cast<double>(complete) / state.iterations();
    ash::Engine::Reset();
}
BENCHMARK(BM_CalculatePath);

}  // namespace

BENCHMARK_MAIN();
