// Start to first frame, as the player meets it: the program itself, started with a level, until
// it has drawn its first frame into a picture and quit (in a window), or has played its first
// headless frame. Each iteration is a fresh process with its own data folder; the sound-bank cache
// is kept between iterations (the player's usual start) or emptied before each (the first start
// after an install). Goal: at most 0.3 s to the first frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the game with `args` (after the program name); false when it failed.
bool RunGame(const std::vector<std::string>& args, double& seconds) {
    // ASHFALLOW_BENCH_EXE measures another build of the program (a comparison before a change).
    const char* other = std::getenv("ASHFALLOW_BENCH_EXE");
    std::vector<std::string> all = {other && *other ? other : ASHFALLOW_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartBench(benchmark::State& state, bool window, bool keepCache) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("ashfallow-start-bench-" + std::to_string(getpid()))).string();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::vector<std::string> args = {"--data-dir", dir, "--level", "1", "--seed", "1"};
    if (window) {
        args.insert(args.end(), {"--screenshot", dir + "/first.png", "--at", "0"});
    } else {
        args.insert(args.end(), {"--headless", "--seconds", "0.0167"});
    }
    double seconds = 0.0;
    if (keepCache && !RunGame(args, seconds)) {  // fills the cache
        state.SkipWithError("the game did not start (is there a display?)");
        return;
    }
    for (auto _ : state) {
        if (!keepCache) std::filesystem::remove_all(dir + "/cache", ec);
        if (!RunGame(args, seconds)) {
            state.SkipWithError("the game did not start (is there a display?)");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(dir, ec);
}

void BM_StartToFirstFrame_Window(benchmark::State& state) { StartBench(state, true, true); }
void BM_StartToFirstFrame_WindowNoCache(benchmark::State& state) { StartBench(state, true, false); }
void BM_StartToFirstFrame_Headless(benchmark::State& state) { StartBench(state, false, true); }
BENCHMARK(BM_StartToFirstFrame_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StartToFirstFrame_WindowNoCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToFirstFrame_Headless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
