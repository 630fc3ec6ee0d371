// levelcheck: checks level files (all of content/levels/ when none are named): their structure,
// legend and references, the way out and the key reachable from the survivor's start, the fit to
// the portrait camera, and that the level builds (every prefab, component type and field value it
// names exists and fits). One line per fault; exit status 1 when any level has one.
// With --autoplay it then plays each named level with the automatic player for the proof's seeds,
// until enough are won or too many lost to settle it, and prints the report of every run (what
// stopped a lost one and how far it got); exit status 1 unless it won enough of them.
//
//   levelcheck [--kit FILE] [--prefabs DIR] [--autoplay] [LEVEL.json ...]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>
#include <unistd.h>

#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "engine/content/PrefabLibrary.h"
#include "engine/content/Content.h"
#include "game/core/LevelBuilder.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "game/core/GameSetup.h"
#include "autoplay/Driver.h"

namespace {

// The automatic proof of one level: the proof's seeds, a report per run, won or not.
bool Prove(const std::string& file) {
    std::string dir = (std::filesystem::temp_directory_path() / ("levelcheck-autoplay-" + std::to_string(getpid()))).string();
    int wins = 0, played = 0;
    const int seeds = static_cast<int>(std::size(autoplay::kProofSeeds));
    for (unsigned seed : autoplay::kProofSeeds) {
        autoplay::Report r = autoplay::PlayOnce(file, seed, dir);
        std::printf("%s seed %u: %s", file.c_str(), seed, r.Text().c_str());
        std::fflush(stdout);
        ++played;
        if (r.verdict == "won") ++wins;
        // Played no further than settles it.
        if (wins >= autoplay::kProofWins || wins + seeds - played < autoplay::kProofWins) break;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    bool proven = wins >= autoplay::kProofWins;
    std::printf("%s: the automatic player won %d of %d seeds played: %s\n", file.c_str(), wins, played,
                proven ? "proven" : "not proven");
    return proven;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kitPath = ash::ContentPath("levels/kit.json");
    std::string prefabDir = ash::ContentPath("prefabs");
    std::vector<std::string> files;
    bool autoplay = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--kit" || a == "--prefabs") && i + 1 < argc) {
            (a == "--kit" ? kitPath : prefabDir) = argv[++i];
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: levelcheck [--kit FILE] [--prefabs DIR] [--autoplay] [LEVEL.json ...]\n");
            return 0;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::error_code ec;
        static const std::regex numbered("[0-9]{3}\\.json");
        for (const auto& e : std::filesystem::directory_iterator(ash::ContentPath("levels"), ec))
            if (std::regex_match(e.path().filename().string(), numbered)) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "levelcheck: no level files in %s\n", ash::ContentPath("levels").c_str());
            return 1;
        }
    }

    game::LevelKit kit;
    ash::ContentError err;
    if (!game::ReadLevelKit(kitPath, kit, err)) {
        std::printf("%s\n", err.Line().c_str());
        return 1;
    }
    ash::PrefabLibrary prefabs(prefabDir);
    int bad = 0;
    for (const auto& f : files) {
        game::LevelData level;
        std::vector<ash::ContentError> faults;
        if (!game::ReadLevelFile(f, kit, level, err)) {
            faults.push_back(err);
        } else {
            faults = game::CheckLevel(level, kit, &prefabs);
            // Build it in a fresh engine with the game's types: every field value must fit.
            if (faults.empty()) {
                ash::Engine::Reset();
                game::RegisterGame();
                ash::Content::Get().SetPrefabFolder(prefabDir);
                if (!game::BuildLevel(level, kit, err)) faults.push_back(err);
                ash::Engine::Reset();
            }
        }
        for (const auto& e : faults) std::printf("%s\n", e.Line().c_str());
        if (!faults.empty()) ++bad;
        else if (autoplay && level.ownScene)
            // Nothing to win: the closing scene is proven by playing it to its game-over menu (proofs.json "ending").
            std::printf("%s: a scene of its own, without an exit: nothing for the automatic player to win\n", f.c_str());
        else if (autoplay && !Prove(f)) ++bad;
    }
    std::printf("%zu level(s) checked, %d with faults\n", files.size(), bad);
    return bad ? 1 : 0;
}
