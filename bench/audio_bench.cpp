// Start-up synthesis of every sound bank (goal: at most 200 ms), and the per-frame cost of the
// audio clock with a busy level's worth of voices.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBanks.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

void BM_SynthesiseAllBanks(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        ash::SoundBanks banks;
        banks.LoadFolder(ash::ContentPath("sounds"));
        samples = 0;
        for (const auto& name : banks.Names())
            for (const auto& c : banks.Bank(name)) samples += c->samples.size();
        benchmark::DoNotOptimize(samples);
    }
    state.counters["seconds_of_audio"] = static_cast<double>(samples) / 22050.0;
}
BENCHMARK(BM_SynthesiseAllBanks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AudioFrame(benchmark::State& state) {
    ash::Engine::Reset();
    ash::InstallAudio(true);
    auto clip = std::make_shared<ash::AudioClip>();
    clip->samples.assign(22050 * 600, 0.0f);  // long enough never to end during the run
    std::vector<ash::AudioSource*> sources;
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = ash::GameObject::Create("Speaker")->AddComponent<ash::AudioSource>();
        s->PlayOneShot(clip);
        sources.push_back(s);
    }
    auto* sys = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
    float v = 0.0f;
    for (auto _ : state) {
        sys->Advance(1.0 / 60.0);
        v = v > 0.9f ? 0.1f : v + 0.01f;
        sources[0]->SetVolume(v);
        sys->Render();
    }
    ash::Engine::Reset();
}
BENCHMARK(BM_AudioFrame)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
