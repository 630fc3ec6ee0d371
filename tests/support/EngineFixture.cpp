#include "tests/support/EngineFixture.h"

#include <atomic>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace ashtest {

void EngineTest::SetUp() {
    ash::Engine::Reset();
    ash::Random::InitState(1);
    ShareCache();
}

void EngineTest::TearDown() {
    ash::Engine::Reset();
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

void EngineTest::Frames(int n) {
    for (int i = 0; i < n; ++i) ash::Engine::Get().Frame(kFrame);
}

void EngineTest::Seconds(float seconds) {
    double end = ash::Time::time + seconds;
    int guard = 0;
    while (ash::Time::time < end - 1e-6 && guard++ < 10'000'000) ash::Engine::Get().Frame(kFrame);
}

const std::string& EngineTest::TempDir() {
    if (tempDir_.empty()) {
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path() /
                    ("ashfallow-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(base);
        tempDir_ = base.string();
    }
    return tempDir_;
}

void EngineTest::ShareCache() {
    // One folder per test program: a cache is made for the program that wrote it, so programs
    // sharing one would only replace each other's. A cache file is written whole beside its place
    // and renamed into it, so tests running at the same time read the old file or the new one.
    std::error_code ec;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    ash::Application::SetCachePath(std::string(ASHFALLOW_TEST_CACHE) + "/" + (program.empty() ? "tests" : program));
}

}  // namespace ashtest
