// Start-up synthesis of every sound bank (with no cache), loading them through the cache, and the
// per-frame cost of the audio clock with a busy level's worth of voices sounding through OpenAL
// Soft (its "null" output on a machine without a sound card), which mixes every voice.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBanks.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

double SecondsOfAudio(const ash::SoundBanks& banks) {
    size_t samples = 0;
    for (const auto& name : banks.Names())
        for (const auto& c : banks.Bank(name)) samples += c->samples.size();
    return static_cast<double>(samples) / 22050.0;
}

void BM_SynthesiseAllBanks(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        ash::SoundBanks banks;
        banks.LoadFolder(ash::ContentPath("sounds"));
        seconds = SecondsOfAudio(banks);
    }
    state.counters["seconds_of_audio"] = seconds;
    if (seconds <= 0.0) state.SkipWithError("no sound was made");
}
BENCHMARK(BM_SynthesiseAllBanks)->Unit(benchmark::kMillisecond)->UseRealTime();

// The banks as a start with a filled cache reads them.
void BM_LoadAllBanksFromCache(benchmark::State& state) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("ashfallow-bank-cache-" + std::to_string(getpid()))).string();
    double seconds = 0.0;
    {
        ash::SoundBanks fill;
        fill.LoadFolder(ash::ContentPath("sounds"), dir);
    }
    for (auto _ : state) {
        ash::SoundBanks banks;
        banks.LoadFolder(ash::ContentPath("sounds"), dir);
        seconds = SecondsOfAudio(banks);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.counters["seconds_of_audio"] = seconds;
    if (seconds <= 0.0) state.SkipWithError("no sound was read");
}
BENCHMARK(BM_LoadAllBanksFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// N looping voices of the shipped banks, one of them changing volume every frame.
void BM_AudioFrame(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "pulse,alsa,null", 0);  // a machine without sound still mixes
    ash::Engine::Reset();
    ash::InstallAudio(false);
    auto* sys = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
    const ash::SoundBanks& banks = ash::SoundBanks::Default();
    std::vector<ash::AudioClipPtr> clips;
    for (const auto& name : banks.Names())
        for (const auto& c : banks.Bank(name))
            if (c && !c->samples.empty()) clips.push_back(c);
    std::vector<ash::AudioSource*> sources;
    for (int i = 0; i < state.range(0) && !clips.empty(); ++i) {
        auto* s = ash::GameObject::Create("Speaker")->AddComponent<ash::AudioSource>();
        s->SetClip(clips[static_cast<size_t>(i) * 7 % clips.size()]);
        s->SetLoop(true);
        s->Play();
        sources.push_back(s);
    }
    float v = 0.0f;
    for (auto _ : state) {
        sys->Advance(1.0 / 60.0);
        v = v > 0.9f ? 0.1f : v + 0.01f;
        if (!sources.empty()) sources[0]->SetVolume(v);
        sys->Render();
    }
    state.counters["voices"] = static_cast<double>(sys->voiceCount());
    state.counters["openal"] = sys->backend().name() == "silent" ? 0.0 : 1.0;
    if (sys->voiceCount() == 0) state.SkipWithError("no voice sounds");
    ash::Engine::Reset();
}
BENCHMARK(BM_AudioFrame)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
