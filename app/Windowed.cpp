#include "app/Windowed.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/Game.h"
#include "app/InputReplay.h"
#include "autoplay/Driver.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/render/InputRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "game/persistence/DesktopPrefKeys.h"
#include "game/persistence/PrefKeys.h"

// A sanitizer build reports what the system's libraries never free when the window closes: the
// desktop bus SDL's video start-up opens, and Mesa's software rasteriser with the LLVM code it
// compiles. They are not ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libGLX_mesa.so\n";
}
#endif

namespace app {

namespace {

// Real frame times beyond this (a stall, a debugger) count as this much, seconds.
constexpr float kLongestFrame = 0.25f;
// Screenshots are taken on a fixed frame step so that the picture at S seconds is the same on a
// fast machine and under a software renderer.
constexpr float kScreenshotStep = 1.0f / 60.0f;
// The game's picture is portrait 9:16 (the 1080 × 1920 layout) in any window.
constexpr float kPictureAspect = 1080.0f / 1920.0f;

// F12: the next frame goes to the pictures folder as ashfallow-<date>-<time>.png.
void RequestPlayerScreenshot(ash::RenderSystem& renderer) {
    const std::string dir = ash::Application::picturesPath();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        ash::Debug::Log("Screenshot not taken: the pictures folder " + dir + " cannot be made (" + ec.message() + ")");
        return;
    }
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string path = dir + "/ashfallow-" + stamp + ".png";
    for (int n = 2; std::filesystem::exists(path); ++n) path = dir + "/ashfallow-" + stamp + "-" + std::to_string(n) + ".png";
    renderer.RequestScreenshot(path);
}

namespace keys = game::DesktopPrefKeys;

}  // namespace

int RunWindowed(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    ash::Window::Options wo;
    wo.width = options.width;
    wo.height = options.height;
    // A player's window comes back as it was left (unless --size says otherwise); only a player's
    // own runs, not pictures and replays, leave their size for the next start.
    const bool remember = !screenshot && options.inputFile.empty();
    if (!options.sizeGiven && ash::PlayerPrefs::HasKey(std::string(keys::windowWidth.name))) {
        const int w = keys::windowWidth.Get(), h = keys::windowHeight.Get();
        if (w >= 100 && h >= 100 && w <= 8192 && h <= 8192) wo.width = w, wo.height = h;
        else ash::Debug::Log("Window: the remembered size " + std::to_string(w) + "x" + std::to_string(h) + " is ignored");
    }
    // The fullscreen switch (the pause menu's, F11 or Alt+Enter) is kept between runs; screenshots
    // and replays keep their size.
    wo.fullscreen = options.fullscreen || (remember && game::PrefKeys::desktopFullscreen.Get() == 1);
    wo.vsync = !screenshot;
    wo.pictureAspect = kPictureAspect;
    wo.followFocus = remember;
    std::string error;
    std::unique_ptr<ash::Window> window = ash::Window::Open(wo, &error);
    if (!window) {
        std::fprintf(stderr, "ashfallow: %s\n  (run it headless: ashfallow --headless)\n", error.c_str());
        return 1;
    }
    ash::Application::SetUrlOpener(&ash::Window::OpenURL);
    ash::Application::SetFullscreenSetter([w = window.get()](bool on) { return w->SetFullscreen(on); }, wo.fullscreen);
    ash::InstallRendering(false);
    ash::RenderSystem* renderer = ash::RenderSystem::Get();
    renderer->SetWindowSize(window->drawableWidth(), window->drawableHeight());
    if (!renderer->hasDevice()) {
        std::fprintf(stderr, "ashfallow: this display offers no OpenGL 3.3 (see the log)\n");
        return 1;
    }

    InputReplay replay;
    if (!options.inputFile.empty() && !replay.Load(options.inputFile)) {
        std::fprintf(stderr, "ashfallow: the input file %s cannot be used (see the log)\n", options.inputFile.c_str());
        return 2;
    }

    autoplay::Driver autoplayer(AutoplayLevelFile(options));
    ash::InputRecorder recorder;
    if (!options.recordFile.empty()) recorder.Start();
    bool reported = false;

    ash::Engine& engine = ash::Engine::Get();
    auto last = std::chrono::steady_clock::now();
    int status = 0;
    while (!ash::Application::quitRequested()) {
        if (!window->PumpEvents()) break;
        float dt = kScreenshotStep;
        if (!screenshot) {
            auto now = std::chrono::steady_clock::now();
            dt = std::min(kLongestFrame, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        replay.ApplyNow();
        if (options.autoplay && !autoplayer.done()) autoplayer.BeforeFrame(replay.clock());
        if (options.autoplay && autoplayer.done() && !reported) {
            // The run stays on screen (the win or lost menu) until the window is closed.
            reported = true;
            std::printf("%s", autoplayer.report().Text().c_str());
            std::fflush(stdout);
        }
        recorder.EndOfInput(replay.clock());
        const bool shotFrame = screenshot && ash::Time::unscaledTime + dt >= options.screenshotAt - 1e-4;
        if (shotFrame) renderer->RequestScreenshot(options.screenshot);
        engine.Frame(dt);
        window->Present();
        if (ash::Input::GetKeyDown("f12")) RequestPlayerScreenshot(*renderer);
        if (shotFrame) {
            if (!renderer->lastScreenshotWritten()) {
                std::fprintf(stderr, "ashfallow: the screenshot %s could not be written\n", options.screenshot.c_str());
                status = 1;
            }
            break;
        }
    }
    if (remember) {
        int w = 0, h = 0;
        window->WindowedSize(w, h);
        keys::windowWidth.Set(w);
        keys::windowHeight.Set(h);
        game::PrefKeys::desktopFullscreen.Set(window->fullscreen() ? 1 : 0);
    }
    if (options.autoplay && !reported) {
        autoplayer.GiveUp("the window was closed");
        std::printf("%s", autoplayer.report().Text().c_str());
    }
    if (!options.recordFile.empty() && !recorder.Save(options.recordFile)) {
        std::fprintf(stderr, "ashfallow: the recording %s cannot be written\n", options.recordFile.c_str());
        status = 1;
    }
    ash::Debug::Log("window closed");
    ash::Application::SetFullscreenSetter(nullptr, false);
    // The renderer's card resources go while the context still exists.
    ash::Engine::Reset();
    return status;
}

}  // namespace app
