#include "app/Windowed.h"

#include <chrono>
#include <cstdio>

#include "app/Game.h"
#include "app/InputReplay.h"
#include "autoplay/Driver.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/InputRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "game/persistence/PrefKeys.h"

namespace app {

namespace {

// Real frame times beyond this (a stall, a debugger) count as this much, seconds.
constexpr float kLongestFrame = 0.25f;
// Screenshots are taken on a fixed frame step so that the picture at S seconds is the same on a
// fast machine and under a software renderer.
constexpr float kScreenshotStep = 1.0f / 60.0f;

}  // namespace

int RunWindowed(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    ash::Window::Options wo;
    wo.width = options.width;
    wo.height = options.height;
    // The settings menu's fullscreen switch is kept between runs; screenshots keep their size.
    wo.fullscreen = options.fullscreen || (!screenshot && game::PrefKeys::desktopFullscreen.Get() == 1);
    wo.vsync = !screenshot;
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
        if (shotFrame) {
            if (!renderer->lastScreenshotWritten()) {
                std::fprintf(stderr, "ashfallow: the screenshot %s could not be written\n", options.screenshot.c_str());
                status = 1;
            }
            break;
        }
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
