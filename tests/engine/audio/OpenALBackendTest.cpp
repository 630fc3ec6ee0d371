#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/EngineFixture.h"

namespace {

// OpenAL Soft's "null" output mixes into nothing: the real backend runs without a sound card.
// It must be chosen before the library first starts, hence at program start.
const bool kNullOutput = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();

using audiotest::MakeClip;

class OpenALTest : public ashtest::EngineTest {};

TEST_F(OpenALTest, PlaysPoolsAndReleasesSources) {
    ASSERT_TRUE(kNullOutput);
    ash::InstallAudio(false);
    auto* sys = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
    ASSERT_EQ(sys->backend().name(), "openal");
    auto* source = ash::GameObject::Create("Speaker")->AddComponent<ash::AudioSource>();
    source->SetClip(MakeClip(0.2f));
    source->Play();
    // More one-shots than the pool has sources: the extra ones are dropped, nothing breaks. The
    // clips last seconds, so none ends and frees its source while a slow machine fills the pool.
    for (int i = 0; i < 80; ++i) source->PlayOneShot(MakeClip(3.0f + 0.001f * i), 0.5f);
    EXPECT_TRUE(log.Contains("all sound channels are busy"));
    source->SetVolume(0.5f);
    source->SetPitch(0.0f);
    source->SetPitch(1.2f);
    Frames(5);
    EXPECT_TRUE(source->isPlaying());
    Seconds(3.0f);  // the longest one-shot, 3.08 s at pitch 1.2
    EXPECT_FALSE(source->isPlaying()) << "the clock of the voices is the system's, not the device's";
    source->PlayOneShot(MakeClip(0.1f));
    Frames(10);
    EXPECT_EQ(sys->voiceCount(), 0u);
}

TEST_F(OpenALTest, NoDeviceFallsBackToSilenceWithALogLine) {
    ash::InstallAudio(false, "no such device");
    auto* sys = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->backend().name(), "silent");
    EXPECT_TRUE(log.Contains("audio: the audio device \"no such device\" could not be opened; sound is off for this run"));
    auto* source = ash::GameObject::Create("Speaker")->AddComponent<ash::AudioSource>();
    source->PlayOneShot(MakeClip(0.1f));
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
