// Zombie crowds in the game's own frame: the hall, a 15 × 32 m room of the shipped kit (30 × 64
// cells) with pillars and tables, N shipped zombies prowling over it and the survivor
// shut in a closet at its foot, loaded as the program loads a level file. Each iteration is one
// whole headless 1/60 s frame (physics, navigation, animation, every zombie's update, scans and
// view cone, the interface). Goals on one core: 60 zombies at most 0.3 ms a frame, 240 at most
// 1.5 ms. Counters show the crowd really moves: zombies that moved in a frame, agents holding a
// path, cones rebuilt; the benchmark fails when one of them is zero.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/nav/NavMesh.h"
#include "game/core/GameManagerScript.h"
#include "game/zombies/ZombieScript.h"

namespace {

constexpr int kCols = 30, kRows = 64;

// Pillars every 8 rows on odd columns and a row of tables keep the cones meeting edges; zombies
// stand on even columns (clear of the pillars) and prowl: each walks to random points within 5 m.
std::string HallLevel(int zombies) {
    std::vector<std::string> map(kRows, std::string(kCols, '.'));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (r == 0 || c == 0 || r == kRows - 1 || c == kCols - 1) map[r][c] = '#';
    for (int r = 8; r < 58; r += 8)
        for (int c = 5; c < kCols - 1; c += 6) map[r][c] = '#';
    for (int c = 9; c <= 19; c += 5) map[28][c] = 't';
    // The survivor's closet, with the way out in its outer wall: walls all round, so no zombie
    // sees, hears or reaches the survivor.
    for (int r = 58; r < kRows - 1; ++r)
        for (int c = 23; c < kCols - 1; ++c) map[r][c] = (r == 58 || c == 23) ? '#' : '.';
    map[kRows - 1][25] = map[kRows - 1][26] = 'X';
    map[60][26] = 'J';
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < zombies; ++i) {
        int c = 2 + (i % 13) * 2, r = 2 + (i / 13) * 3;
        list.push_back({{"kind", "Zombie"}, {"at", {c, r}}, {"rotation", 45 * (i % 8)}});
    }
    return nlohmann::json{{"level", 1}, {"lightMode", 0}, {"map", map}, {"zombies", list}}.dump();
}

void BM_HallFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ashbench::GameRun run;
    if (!run.StartText(HallLevel(n))) {
        state.SkipWithError("the hall does not load (see the log)");
        return;
    }
    run.Frames(360);  // a prowl waits 2 to 4 s before it sets off; then everyone is on the way
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    std::vector<game::ZombieScript*> zombies;
    for (auto& z : gm->zombieList)
        if (z)
            if (auto* s = z->GetComponent<game::ZombieScript>()) zombies.push_back(s);
    std::vector<ash::Vector3> last(zombies.size());
    for (size_t i = 0; i < zombies.size(); ++i) last[i] = zombies[i]->transform()->position();
    uint64_t frames = 0, moved = 0, withPath = 0, cones = 0;
    for (auto _ : state) {
        ash::Engine::Get().Frame(1.0f / 60.0f);
        state.PauseTiming();
        ++frames;
        for (size_t i = 0; i < zombies.size(); ++i) {
            ash::Vector3 p = zombies[i]->transform()->position();
            moved += ash::Vector3::Distance(p, last[i]) > 1e-3f ? 1 : 0;
            last[i] = p;
            ash::NavMeshAgent* a = zombies[i]->agent.Get();
            withPath += a && a->hasPath() ? 1 : 0;
            cones += zombies[i]->viewMeshRebuilt() ? 1 : 0;
        }
        state.ResumeTiming();
    }
    const double f = frames ? static_cast<double>(frames) : 1.0;
    state.counters["zombies"] = static_cast<double>(zombies.size());
    state.counters["moving_per_frame"] = static_cast<double>(moved) / f;
    state.counters["with_path"] = static_cast<double>(withPath) / f;
    state.counters["cones_rebuilt_per_frame"] = static_cast<double>(cones) / f;
    // (Judged over a second of frames at least: the first run of a benchmark is one frame long.)
    if (static_cast<int>(zombies.size()) != n || (frames >= 60 && (moved == 0 || withPath == 0 || cones == 0)))
        state.SkipWithError(("the crowd does not walk over " + std::to_string(frames) + " frames: " + std::to_string(zombies.size()) + " zombies, " +
                             std::to_string(moved) + " moves, " + std::to_string(withPath) + " paths, " +
                             std::to_string(cones) + " cones")
                                .c_str());
}
BENCHMARK(BM_HallFrame)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A shipped level played headless as the program plays it: how many times faster than real time.
void BM_HeadlessShippedLevel(benchmark::State& state) {
    ashbench::GameRun run;
    if (!run.Start(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the level does not load (see the log)");
        return;
    }
    run.Frames(60);
    uint64_t frames = 0;
    for (auto _ : state) {
        ash::Engine::Get().Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["times_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessShippedLevel)->Arg(6)->Arg(17)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
