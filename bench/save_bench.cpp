// The save file's cost: the cipher and XML layers alone, and whole reads and writes of the file
// (the write includes the flushes to disk that make it atomic, which dominate it).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/persistence/Cryptography.h"
#include "game/persistence/SaveStore.h"

namespace {

using game::SaveClass;
using game::Text;

// Three of the name entries are std::nullopt and one number is negative (-3), so absent texts and
// a minus sign pass through the measured layers along with ordinary values.
SaveClass Record() {
    return SaveClass(57, 1234, 98765, true, true, false, 311, std::vector<Text>{"SWATHelmet", "PoliceUniform", "Boots"},
                     std::vector<Text>{"Lucy", "Revolver", "Shotgun"}, std::vector<int>{24, 12},
                     std::vector<Text>{"BaseballCap", "Jacket", "Sneakers"},
                     std::vector<Text>{"BaseballBat", "Revolver", std::nullopt}, std::vector<int>{6, 0},
                     std::vector<Text>{"Nothing", "Underpants", "FlipFlops"},
                     std::vector<Text>{"Fist", std::nullopt, std::nullopt}, std::vector<int>{0, 0},
                     std::vector<Text>{"Lucy", "BaseballBat", "Fist"}, std::vector<int>{12, 4, -3},
                     std::vector<int>{2, 1, 0}, std::vector<int>{2, 1, 1}, std::vector<bool>{true, false, false},
                     std::vector<bool>{true, false, true});
}

// Built on the first call and shared from then on. BM_DecryptRecord makes that call before its
// loop, so there the construction is not timed.
const game::SaveSystem::Cryptography& Crypto() {
    static const game::SaveSystem::Cryptography crypto("bench-pass-phrase!");
    return crypto;
}

// The process id keeps two runs at the same time apart, and it stays the same for the whole run,
// so main() removes the very directory the benchmarks wrote to.
std::string TempDir() {
    return (std::filesystem::temp_directory_path() / ("ashfallow-save-bench-" + std::to_string(getpid()))).string();
}

// An existing directory is no error for create_directories, so each file benchmark can call this.
// They all get the same path, which is why each stores its own record before its loop.
std::string TempSavePath() {
    std::filesystem::create_directories(TempDir());
    return TempDir() + "/save.xml";
}

void BM_EncryptRecord(benchmark::State& state) {
    SaveClass r = Record();
    for (auto _ : state) benchmark::DoNotOptimize(Crypto().Encrypt(r));
}
BENCHMARK(BM_EncryptRecord);

void BM_DecryptRecord(benchmark::State& state) {
    std::string text = Crypto().Encrypt(Record());
    // Size of the encrypted text, the input of each Decrypt call, to set the time against.
    state.counters["base64_bytes"] = static_cast<double>(text.size());
    for (auto _ : state) benchmark::DoNotOptimize(Crypto().Decrypt(text));
}
BENCHMARK(BM_DecryptRecord);

void BM_ReadSaveFile(benchmark::State& state) {
    game::SaveStore store(TempSavePath(), "bench-pass-phrase!");
    store.SaveGameWithSaveClass(Record());
    for (auto _ : state) benchmark::DoNotOptimize(store.SaveGameFile());
}
BENCHMARK(BM_ReadSaveFile);

// A level's end: SaveGame reads the stored record, rebuilds it and writes it atomically.
void BM_SaveGameAtomicWrite(benchmark::State& state) {
    game::SaveStore store(TempSavePath(), "bench-pass-phrase!");
    store.SaveGameWithSaveClass(Record());
    game::PersonageEquipment ps;
    ps.head = "SWATHelmet";
    ps.clothes = "PoliceUniform";
    ps.shoes = "Boots";
    ps.weapons = {"Lucy", "Revolver", "Shotgun"};
    ps.bullets = {24, 12};
    ps.weapon = "Lucy";
    // A save that fails turns the result into an error, so a quick failure does not pass for a
    // quick write.
    for (auto _ : state)
        if (!store.SaveGame("Jason", game::SaveProgress{}, ps)) state.SkipWithError("the save was not written");
}
BENCHMARK(BM_SaveGameAtomicWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN() because the temporary directory has to go after the
// last benchmark has run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code remove_all does not throw on a file system error; a directory that cannot
    // be removed leaves the exit code at 0.
    std::error_code ec;
    std::filesystem::remove_all(TempDir(), ec);
    return 0;
}
