#pragma once

// A game run set up as the program starts one: its folders in a temporary directory, seed 1, an
// empty preference store, headless rendering, silent audio, the game's types and shipped content.
// Benchmarks load shipped levels, or level files written in the shipped kit's format, through it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameSetup.h"

namespace ashbench {

class GameRun {
public:
    GameRun() {
        static int serial = 0;
        dir_ = (std::filesystem::temp_directory_path() /
                ("ashfallow-bench-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
                   .string();
        std::filesystem::create_directories(dir_);
        ash::Engine::Reset();
        // ASH_BENCH_VERBOSE=1 shows the game's log (why a level did not load).
        ash::Debug::SetVerbose(std::getenv("ASH_BENCH_VERBOSE") != nullptr);
        ash::Application::InitPaths(dir_);
        ash::Random::InitState(1);
        ash::PlayerPrefs::DeleteAll();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        game::RegisterGame();
    }
    ~GameRun() {
        ash::PlayerPrefs::DeleteAll();
        ash::Engine::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Starts shipped level `level` as the program does; false when it does not load.
    bool Start(int level) { return game::StartRun(level, {}); }
    // Writes `levelText` to a file and starts it as the program's --level-file does.
    bool StartText(const std::string& levelText) {
        const std::string path = dir_ + "/bench-level.json";
        std::ofstream(path) << levelText;
        return game::StartRun(1, path);
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) ash::Engine::Get().Frame(dt);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

}  // namespace ashbench
