// Frame cost of a level with 60 zombies (each with its view cone rebuilt every frame) and a
// survivor, drawn at the 1080 × 1920 reference size. Needs a display (xvfb-run); on this machine
// the pictures are drawn by Mesa's software rasteriser.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Overlay.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/engine/render/SampleScene.h"

namespace {

ash::Window* Display() {
    static std::unique_ptr<ash::Window> w = [] {
        ash::Window::Options o;
        o.hidden = true;
        o.vsync = false;
        return ash::Window::Open(o);
    }();
    return w.get();
}

constexpr float kFrame = 1.0f / 60.0f;

void Setup(bool draw, bool cones = true) {
    ash::Engine::Reset();
    ash::InstallRendering(!draw);
    sample::Level level = sample::Build(false, 0, 59);
    if (!cones)
        for (ash::GameObject* c : level.cones) c->SetActive(false);
    for (int i = 0; i < 3; ++i) ash::Engine::Get().Frame(kFrame);
}

// The whole frame: simulation, posing, cone meshes, drawing and waiting for the picture.
// Arguments: picture width, height, whether the view cones are shown.
void BM_LevelFrame(benchmark::State& state) {
    if (!Display()) {
        state.SkipWithError("no display with OpenGL 3.3 (run under xvfb-run)");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Setup(true, state.range(2) != 0);
    ash::RenderSystem* rs = ash::RenderSystem::Get();
    ash::OverlayImage img;
    double issue = 0, finish = 0;
    for (auto _ : state) {
        ash::Engine::Get().Frame(kFrame);
        rs->RenderToImage(w, h, img);
        issue += rs->stats().issueSeconds;
        finish += rs->stats().finishSeconds;
    }
    // ASHFALLOW_BENCH_PICTURE=file.png keeps the last picture, to look at.
    if (const char* keep = std::getenv("ASHFALLOW_BENCH_PICTURE")) ash::WritePng(keep, img);
    state.counters["drawCalls"] = rs->stats().drawCalls;
    state.counters["triangles"] = rs->stats().triangles;
    state.counters["issue_ms"] = benchmark::Counter(issue * 1e3 / double(state.iterations()));
    state.counters["raster_ms"] = benchmark::Counter(finish * 1e3 / double(state.iterations()));
    ash::Engine::Reset();
}
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"w", "h", "cones"})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The same level at 1080 × 1920 with an info panel's portrait: a copy of the survivor drawn in the
// overlay at 200 times size (every renderer is then checked against the overlay's models).
void BM_LevelFrameWithPortrait(benchmark::State& state) {
    if (!Display()) {
        state.SkipWithError("no display with OpenGL 3.3 (run under xvfb-run)");
        return;
    }
    ash::Engine::Reset();
    ash::InstallRendering(false);
    sample::Level level = sample::Build(false, 0, 59);
    ash::GameObject* portrait = ash::Instantiate(*level.survivors[0]);
    portrait->transform()->SetLocalScale({200, 200, 200});
    portrait->transform()->SetLocalEulerAngles({15, 161, 0});
    for (int i = 0; i < 3; ++i) ash::Engine::Get().Frame(kFrame);
    ash::RenderSystem* rs = ash::RenderSystem::Get();
    ash::OverlayImage img;
    for (auto _ : state) {
        ash::Engine::Get().Frame(kFrame);
        ash::OverlayModel m;
        m.root = portrait->instanceId();
        m.pivot = {300, 1200};
        ash::Overlay::AddModel(m);
        rs->RenderToImage(1080, 1920, img);
        ash::Overlay::Clear();
    }
    if (const char* keep = std::getenv("ASHFALLOW_BENCH_PICTURE")) ash::WritePng(keep, img);
    state.counters["drawCalls"] = rs->stats().drawCalls;
    ash::Engine::Reset();
}
BENCHMARK(BM_LevelFrameWithPortrait)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame without drawing: what the engine and the game's own components cost (posing 61
// characters, rebuilding 60 cone meshes, the frame's phases).
void BM_LevelFrameWithoutDrawing(benchmark::State& state) {
    Setup(false);
    for (auto _ : state) ash::Engine::Get().Frame(kFrame);
    ash::Engine::Reset();
}
BENCHMARK(BM_LevelFrameWithoutDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
