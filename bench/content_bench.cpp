// Level loading: a 30 m × 30 m level (60 × 60 cells of rooms and corridors) with 40 characters,
// from its text to a scene with colliders and its navigation mesh. Goal: at most 30 ms a load.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/Content.h"
#include "engine/content/LevelBuilder.h"
#include "engine/content/LevelCheck.h"
#include "engine/content/LevelFile.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace {

// Rooms of 12 × 12 cells with 2-cell doors between them, furniture in each room, the survivor at
// the bottom, 39 zombies and humans spread over the rooms.
std::string BigLevel() {
    const int n = 60;
    std::vector<std::string> map(n, std::string(n, '.'));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (r == 0 || c == 0 || r == n - 1 || c == n - 1 || r % 12 == 0 || c % 12 == 0) map[r][c] = '#';
    for (int r = 0; r < n - 1; r += 12)
        for (int c = 0; c < n - 1; c += 12) {
            if (r > 0) map[r][c + 5] = map[r][c + 6] = (c / 12) % 2 ? 'L' : 'D';
            if (c > 0) map[r + 5][c] = map[r + 6][c] = 'D';
            map[r + 3][c + 3] = map[r + 3][c + 4] = 't';
            map[r + 8][c + 8] = 'c';
        }
    map[0][29] = map[0][30] = 'X';
    map[n - 3][30] = 'J';
    nlohmann::json level = {{"level", 1}, {"map", map}};
    nlohmann::json zombies = nlohmann::json::array(), humans = nlohmann::json::array();
    for (int i = 0; i < 39; ++i) {
        int room = i % 25, r = (room / 5) * 12 + 6 + (i / 25) * 2, c = (room % 5) * 12 + 2 + (i / 25) * 2;
        nlohmann::json e = {{"kind", i % 4 == 3 ? "NPC" : "Zombie"}, {"at", {c, r}}};
        if (i % 4 != 3) e["waypoints"] = {{c, r}, {c + 6, r}, {c + 6, r - 3}};
        (i % 4 == 3 ? humans : zombies).push_back(e);
    }
    level["zombies"] = zombies;
    level["humans"] = humans;
    level["pickups"] = {{{"kind", "Key"}, {"at", {40, 40}}}};
    return level.dump();
}

ash::LevelKit BenchKit() {
    ash::LevelKit kit;
    ash::ContentError err;
    if (!ash::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err)) throw std::runtime_error(err.Line());
    kit.cameraMaxHeight = 1000.0f;  // wider than a portrait level: this measures loading, not framing
    kit.buildNavMesh = true;        // in the game the manager builds it right after the load
    return kit;
}

void BM_LoadLevel30x30With40Characters(benchmark::State& state) {
    const std::string text = BigLevel();
    const ash::LevelKit kit = BenchKit();
    for (auto _ : state) {
        state.PauseTiming();
        ash::Engine::Reset();
        ash::Random::InitState(1);
        ash::InstallContent();
        state.ResumeTiming();
        ash::LevelData level;
        ash::ContentError err;
        if (!ash::ParseLevel(text, "bench.json", kit, level, err) || !ash::BuildLevel(level, kit, err)) {
            state.SkipWithError(err.Line().c_str());
            break;
        }
    }
    ash::Engine::Reset();
}
BENCHMARK(BM_LoadLevel30x30With40Characters)->Unit(benchmark::kMillisecond);

// The checks alone (the level checker's cost per level).
void BM_CheckLevel30x30(benchmark::State& state) {
    const std::string text = BigLevel();
    const ash::LevelKit kit = BenchKit();
    ash::LevelData level;
    ash::ContentError err;
    if (!ash::ParseLevel(text, "bench.json", kit, level, err)) {
        state.SkipWithError(err.Line().c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ash::CheckLevel(level, kit, nullptr));
}
BENCHMARK(BM_CheckLevel30x30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
