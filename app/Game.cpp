#include "app/Game.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/InputReplay.h"
#include "app/Windowed.h"
#include "autoplay/Driver.h"
#include "engine/core/Application.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/InputRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/web/CurlOptions.h"
#include "engine/web/WebRequest.h"
#include "game/core/GameSetup.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/Localization.h"

namespace app {

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
constexpr float kDefaultHeadlessSeconds = 60.0f;

}  // namespace

std::string SummaryLine() {
    game::RunOutcome o = game::CurrentOutcome();
    char buf[256];
    std::snprintf(buf, sizeof buf, "summary level=%d result=%s seconds=%.2f zombies=%d humans=%d", o.level,
                  ash::Application::quitRequested() && o.result == "playing" ? "quit" : o.result.c_str(),
                  ash::Time::time, o.zombies, o.humans);
    return buf;
}

std::string AutoplayLevelFile(const Options& options) {
    if (!options.levelFile.empty()) return options.levelFile;
    return options.level > 0 ? game::LevelPath(options.level) : std::string();
}

int RunGame(const Options& options) {
    if (!ash::Application::InitPaths(options.dataDir)) {
        std::fprintf(stderr, "ashfallow: cannot create the game's folders\n");
        return 1;
    }
    const std::string logPath = ash::Application::statePath() + "/ashfallow.log";
    // Without its file the log goes to stderr.
    const bool logFile = ash::Debug::OpenFile(logPath);
    ash::Debug::SetVerbose(options.verbose);
    ash::Debug::Log("ashfallow " + ash::Application::version() + " starting");
    ash::Debug::Log("Content read from " + ash::ContentRoot());
    ash::Random::InitState(options.seed.value_or(std::random_device{}()));
    ash::PlayerPrefs::Open(ash::Application::configPath());
    // --language wins and is remembered; otherwise the stored choice, else English.
    game::Localization::ChooseStartLanguage(options.language);

    // Render types and the input feed before the first scene is built; a window attaches its
    // graphics device later.
    ash::InstallRendering(true);
    // Headless runs keep exact playback time without a sound card; a window plays through OpenAL
    // (or falls back to silence with a log line when no device opens).
    ash::InstallAudio(options.headless || !options.screenshot.empty());
    ash::web::NetworkGate::SetForcedOffline(options.offline);
    ash::InstallWeb();
    game::RegisterGame();
    int status = 0;
    const bool started = game::StartRun(options.level, options.levelFile);
    // The pictures the first level painted are there for the next start.
    ash::SpriteLibrary::SaveCache();
    if (!started) {
        std::fprintf(stderr, "ashfallow: the level could not be loaded (see %s/ashfallow.log)\n",
                     ash::Application::statePath().c_str());
        status = 1;
    } else if (options.headless) {
        float seconds = options.seconds >= 0 ? options.seconds
                        : options.autoplay      ? static_cast<float>(autoplay::AutoPlayer::kPatience + 5.0)
                                                : kDefaultHeadlessSeconds;
        int frames = static_cast<int>(seconds / kHeadlessStep + 0.5f);
        ash::Engine& engine = ash::Engine::Get();
        InputReplay replay;
        if (!options.inputFile.empty() && !replay.Load(options.inputFile)) {
            std::fprintf(stderr, "ashfallow: the input file %s cannot be used (see the log)\n", options.inputFile.c_str());
            frames = 0;
            status = 2;
        }
        autoplay::Driver autoplayer(AutoplayLevelFile(options));
        ash::InputRecorder recorder;
        if (!options.recordFile.empty()) recorder.Start();
        for (int i = 0; i < frames && !ash::Application::quitRequested(); ++i) {
            replay.ApplyNow();
            if (options.autoplay) autoplayer.BeforeFrame(replay.clock());
            recorder.EndOfInput(replay.clock());
            if (options.autoplay && autoplayer.done()) break;
            engine.Frame(kHeadlessStep);
        }
        if (!options.recordFile.empty() && !recorder.Save(options.recordFile)) {
            std::fprintf(stderr, "ashfallow: the recording %s cannot be written\n", options.recordFile.c_str());
            status = 1;
        }
        std::string summary = SummaryLine();
        if (options.autoplay) {
            autoplayer.GiveUp("time ran out");
            if (!autoplayer.error().empty()) std::fprintf(stderr, "ashfallow: autoplay: %s\n", autoplayer.error().c_str());
            std::printf("%s", autoplayer.report().Text().c_str());
            summary += " autoplay=" + autoplayer.report().verdict;
        }
        std::printf("%s\n", summary.c_str());
    } else {
        status = RunWindowed(options);
    }
    if (game::SaveStore::failures() > 0) {
        // The player was told on screen; a script running the game learns it from the status.
        std::fprintf(stderr, "ashfallow: progress could not be saved (see %s)\n",
                     logFile ? logPath.c_str() : "the log above");
        if (status == 0) status = 1;
    }
    ash::PlayerPrefs::Close();
    // And those painted later in the run (menus opened, achievements shown).
    ash::SpriteLibrary::SaveCache();
    ash::Debug::Log("ashfallow stopping");
    ash::Engine::Reset();
    ash::Debug::CloseFile();
    return status;
}

}  // namespace app
