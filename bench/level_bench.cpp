// Level loading as the player meets it: the shipped kit, prefabs and levels, started as the program
// starts a run. The first load of a process pays for everything made on first use (pictures read
// from the cache or painted, meshes, the navigation mesh), so each first load runs in a fresh
// child process forked from a parent that has only set the game up. Goal: the real first load at
// most 30 ms, with the picture cache the first start left (BM_FirstLoadNoCache: that first start).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "bench/BenchGame.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "game/core/GameManagerScript.h"
#include "game/world/RebakeScript.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/core/JsonLib.h"
#include <algorithm>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Loads `level` in a forked child; the child reports its load time, the processor time it took
// (the machine may be shared) and the objects it made, or a negative time when the level failed
// to load. With `saveCache` it keeps the pictures it painted for the loads after it, as the
// program does after its first load.
bool LoadInChild(int level, double& ms, double& cpuMs, double& objects, bool saveCache = false) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fd[0]);
        double out[3] = {-1.0, 0.0, 0.0};
        ash::Random::InitState(1);
        auto t0 = Clock::now();
        const double cpu0 = CpuMilliseconds();
        if (game::StartRun(level, {})) {
            out[0] = MillisecondsSince(t0);
            out[1] = CpuMilliseconds() - cpu0;
            out[2] = static_cast<double>(ash::SceneManager::GetActiveScene().GetRootGameObjects().size());
        }
        if (saveCache) ash::SpriteLibrary::SaveCache();
        ssize_t w = write(fd[1], out, sizeof out);
        _exit(w == sizeof out ? 0 : 1);
    }
    close(fd[1]);
    double in[3] = {-1.0, 0.0, 0.0};
    ssize_t r = read(fd[0], in, sizeof in);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ms = in[0];
    cpuMs = in[1];
    objects = in[2];
    return r == sizeof in && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ms >= 0.0;
}

void FirstLoads(benchmark::State& state, bool cacheFilled) {
    ashbench::GameRun run;  // the program's set-up, made once in the parent
    const int level = static_cast<int>(state.range(0));
    double ms = 0.0, cpuMs = 0.0, roots = 0.0;
    const std::string cache = run.dir() + "/cache/sprites.cache";
    if (cacheFilled && !LoadInChild(level, ms, cpuMs, roots, true)) {
        state.SkipWithError("the level does not load in a fresh process");
        return;
    }
    std::vector<double> cpu;
    for (auto _ : state) {
        if (!cacheFilled) std::filesystem::remove(cache);
        if (!LoadInChild(level, ms, cpuMs, roots)) {
            state.SkipWithError("the level does not load in a fresh process");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        cpu.push_back(cpuMs);
    }
    std::sort(cpu.begin(), cpu.end());
    state.counters["scene_roots"] = roots;
    state.counters["cpu_ms_median"] = cpu.empty() ? 0.0 : cpu[cpu.size() / 2];
    state.counters["cache_used"] = std::filesystem::exists(cache) ? 1.0 : 0.0;
}
void BM_FirstLoad(benchmark::State& state) { FirstLoads(state, true); }
void BM_FirstLoadNoCache(benchmark::State& state) { FirstLoads(state, false); }
BENCHMARK(BM_FirstLoad)->Arg(1)->Arg(17)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_FirstLoadNoCache)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same level again in the same process (the player's restart).
void BM_Restart(benchmark::State& state) {
    ashbench::GameRun run;
    if (!run.Start(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the level does not load");
        return;
    }
    run.Frames(1);
    for (auto _ : state)
        if (!ash::SceneManager::LoadSceneNow(static_cast<int>(state.range(0)))) state.SkipWithError("no restart");
}
BENCHMARK(BM_Restart)->Arg(17)->Unit(benchmark::kMillisecond);

// The level checker over every shipped level (what the editor and the loader pay per check).
void BM_CheckShippedLevels(benchmark::State& state) {
    ashbench::GameRun run;
    game::LevelKit kit;
    ash::ContentError err;
    if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err)) {
        state.SkipWithError(err.Line().c_str());
        return;
    }
    std::vector<game::LevelData> levels;
    for (int n : {1, 2, 3, 6, 11, 12, 17}) {
        game::LevelData d;
        if (!game::ReadLevelFile(game::LevelPath(n), kit, d, err)) {
            state.SkipWithError(err.Line().c_str());
            return;
        }
        levels.push_back(std::move(d));
    }
    for (auto _ : state)
        for (const auto& d : levels) benchmark::DoNotOptimize(game::CheckLevel(d, kit, nullptr));
    state.counters["levels"] = static_cast<double>(levels.size());
}
BENCHMARK(BM_CheckShippedLevels)->Unit(benchmark::kMillisecond);

// A navigation update in a shipped level played headless: a table is pushed 0.5 m and the level's
// rebuild service asked, every 20 frames. The update's result goes in place at the start of a
// fixed later frame, waiting for the worker if it is not done; the stall is that frame's time
// beyond the median frame. Goal: the longest stall at most 0.3 ms.
void BM_UpdateStall_FurnitureMoved(benchmark::State& state) {
    ashbench::GameRun run;
    if (!run.Start(17)) {
        state.SkipWithError("the level does not load");
        return;
    }
    run.Frames(30);
    ash::GameObject* table = nullptr;
    for (ash::GameObject* root : ash::SceneManager::GetActiveScene().GetRootGameObjects())
        if (ash::Transform* f = root->name == "Enviroment" ? root->transform()->Find("Furniture") : nullptr)
            for (int i = 0; i < f->childCount() && !table; ++i)
                if (f->GetChild(i)->gameObject()->name.rfind("Table", 0) == 0) table = f->GetChild(i)->gameObject();
    ash::NavigationSystem* nav = ash::NavigationSystem::Current();
    if (!table || !nav || !game::RebakeScript::current()) {
        state.SkipWithError("level 17 has no table, navigation or rebuild service");
        return;
    }
    std::vector<double> ordinary, install;
    int updates = 0;
    uint64_t tiles = 0;
    for (auto _ : state) {
        ash::Transform* t = table->transform();
        ash::Vector3 p = t->position();
        t->SetPosition({p.x, p.y, p.z + ((updates & 1) ? -0.5f : 0.5f)});
        game::RebakeScript::current()->CheckRebake();
        const uint64_t before = nav->version();
        for (int f = 0; f < 20; ++f) {
            auto t0 = Clock::now();
            ash::Engine::Get().Frame(1.0f / 60.0f);
            double ms = MillisecondsSince(t0);
            (nav->version() != before && install.size() < static_cast<size_t>(updates + 1) ? install : ordinary)
                .push_back(ms);
        }
        if (nav->version() != before) tiles += nav->data() ? nav->data()->tilesRebuilt : 0;
        ++updates;
    }
    std::sort(ordinary.begin(), ordinary.end());
    const double median = ordinary.empty() ? 0.0 : ordinary[ordinary.size() / 2];
    double longest = 0.0;
    for (double ms : install) longest = std::max(longest, ms - median);
    state.counters["longest_stall_ms"] = longest;
    state.counters["median_frame_ms"] = median;
    state.counters["updates_installed"] = static_cast<double>(install.size());
    state.counters["tiles_per_update"] = install.empty() ? 0.0 : static_cast<double>(tiles) / static_cast<double>(install.size());
    if (install.empty()) state.SkipWithError("no update went in place");
}
BENCHMARK(BM_UpdateStall_FurnitureMoved)->Unit(benchmark::kMillisecond)->Iterations(40);

// Level files are shared between players: the most a file may ask for must still load at once.
// The limits at their worst: 256 zombies crowded into one room of a 24 × 24 map, in the shipped
// kit. Goal: at most 100 ms a load.
void BM_LoadLevelWith256ZombiesInOneRoom(benchmark::State& state) {
    std::vector<std::string> map(24, "#" + std::string(22, '.') + "#");
    map.front() = "###########XX###########";
    map.back() = std::string(24, '#');
    map[20][12] = 'J';
    nlohmann::json zombies = nlohmann::json::array();
    for (int i = 0; i < 256; ++i) zombies.push_back({{"kind", "Zombie"}, {"at", {3 + i % 4, 3 + i / 4 % 4}}});
    const std::string text = nlohmann::json{{"level", 1}, {"map", map}, {"zombies", zombies}}.dump();
    ashbench::GameRun run;
    if (!run.StartText(text)) {
        state.SkipWithError("the crowded level does not load");
        return;
    }
    run.Frames(1);
    for (auto _ : state)
        if (!ash::SceneManager::LoadSceneNow(1)) state.SkipWithError("no reload");
    state.counters["zombies"] = static_cast<double>(game::GameManagerScript::instance()->zombieList.size());
}
BENCHMARK(BM_LoadLevelWith256ZombiesInOneRoom)->Unit(benchmark::kMillisecond);

// A 5000 × 5000 map (25 MB) is refused before it is parsed. Goal: at most 5 ms.
void BM_RefuseA5000x5000Map(benchmark::State& state) {
    std::string text = "{\"map\": [";
    for (int r = 0; r < 5000; ++r) text += (r ? ",\"" : "\"") + std::string(5000, r == 0 || r == 4999 ? '#' : '.') + "\"";
    text += "]}";
    game::LevelKit kit;
    ash::ContentError err;
    if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err)) {
        state.SkipWithError(err.Line().c_str());
        return;
    }
    for (auto _ : state) {
        game::LevelData level;
        if (game::ParseLevel(text, "bench.json", kit, level, err)) state.SkipWithError("the map was read");
    }
}
BENCHMARK(BM_RefuseA5000x5000Map)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
