/*
 * Checks when an audio source's sounds start, change and end, using a backend that makes no sound
 * but lists its voices. The fixture installs the audio system and creates one source; a test sets
 * it up, steps time with Frames and compares the source's answers with the voices the backend
 * holds. Expected endings are counted in whole frames of kFrame, so most tests look one frame
 * before the end and again on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBanks.h"
#include "engine/core/TypeInfo.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/EngineFixture.h"
#include "engine/core/JsonLib.h"

using audiotest::MakeClip;

namespace {

class AudioSourceTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Must run before any test calls system() or output(): the first dereferences the found
        // subsystem without a null check, and the second casts its backend to SilentAudioBackend
        // unchecked, so this call has to install that type.
        ash::InstallAudio(true);
        auto* go = ash::GameObject::Create("Speaker");
        source = go->AddComponent<ash::AudioSource>();
    }

    ash::AudioSystem& system() { return *ash::Engine::Get().FindSubsystem<ash::AudioSystem>(); }
    const ash::SilentAudioBackend& output() {
        return static_cast<const ash::SilentAudioBackend&>(system().backend());
    }

    // Belongs to the Speaker object. Once a test has destroyed that object and stepped a frame,
    // this pointer must not be used.
    ash::AudioSource* source = nullptr;
};

struct Duration {
    float length;  // seconds
    float pitch;
};

class PlayDurationTest : public AudioSourceTest, public ::testing::WithParamInterface<Duration> {};

// The game waits on "is playing": a clip must read as playing for exactly length / pitch.
TEST_P(PlayDurationTest, PlaysForLengthOverPitch) {
    const auto [length, pitch] = GetParam();
    // The frame on which the clip has run out, rounded up. At 60 frames a second, 0.25 s at pitch
    // 0.8 lasts 0.3125 s or 18.75 frames, so 19. Taking off 1e-4 keeps a float result just above
    // 30 from becoming 31.
    const int frames = static_cast<int>(std::ceil(length / pitch / kFrame - 1e-4));
    source->SetClip(MakeClip(length));
    source->SetPitch(pitch);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(frames - 1);
    EXPECT_TRUE(source->isPlaying()) << "ended early";
    // time() is the position in the clip, not the time elapsed, so it moves pitch times as fast:
    // 0.5 s at pitch 2 ends on frame 15, and after 14 frames the position is about 0.467 s.
    EXPECT_NEAR(source->time(), (frames - 1) * kFrame * pitch, 1e-3);
    Frames(1);
    EXPECT_FALSE(source->isPlaying()) << "still playing after " << frames << " frames";
    EXPECT_EQ(system().voiceCount(), 0u);
}

// The same limits for a sound that never becomes the source's clip, which shows that isPlaying
// also counts one-shots.
TEST_P(PlayDurationTest, OneShotLastsAsLong) {
    const auto [length, pitch] = GetParam();
    const int frames = static_cast<int>(std::ceil(length / pitch / kFrame - 1e-4));
    source->SetPitch(pitch);
    source->PlayOneShot(MakeClip(length));
    Frames(frames - 1);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
}

// Some rows end exactly on a frame, such as 1.0 s at pitch 1.5 on frame 40; others end between
// two, such as 2.0 s at 1.05, which takes 114.3 frames and so ends on 115.
INSTANTIATE_TEST_SUITE_P(Table, PlayDurationTest,
                         ::testing::Values(Duration{0.5f, 1.0f}, Duration{0.5f, 2.0f}, Duration{0.5f, 0.5f},
                                           Duration{1.0f, 1.5f}, Duration{0.25f, 0.8f}, Duration{2.0f, 1.05f}));

// The three shots start on frames 0, 10 and 10 and last 30, 30 and 12 frames, so they end on
// frames 30, 40 and 22. The steps below stop on 10, 22, 30 and 40.
TEST_F(AudioSourceTest, OneShotsOverlapAndEndOneByOne) {
    source->PlayOneShot(MakeClip(0.5f));
    Frames(10);
    source->PlayOneShot(MakeClip(0.5f));
    source->PlayOneShot(MakeClip(0.2f));
    EXPECT_EQ(output().voices().size(), 3u);
    Frames(12);  // the 0.2 s one ends
    EXPECT_EQ(output().voices().size(), 2u);
    Frames(8);  // the first ends at 30 frames
    EXPECT_EQ(output().voices().size(), 1u);
    EXPECT_TRUE(source->isPlaying());
    Frames(10);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsTheClipButLeavesOneShots) {
    source->SetClip(MakeClip(0.5f));
    source->PlayOneShot(MakeClip(1.0f));
    source->Play();
    Frames(20);
    source->Play();  // from the start again
    // Two voices, not three: the second Play replaces the clip's own voice. The clip now ends on
    // frame 50 instead of 30, while the one-shot runs to frame 60.
    EXPECT_EQ(output().voices().size(), 2u);
    Frames(29);
    EXPECT_NEAR(source->time(), 29 * kFrame, 1e-3);
    Frames(1);
    EXPECT_EQ(output().voices().size(), 1u) << "the one-shot goes on";
    // Unlike Play, Stop also ends the one-shots.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(output().voices().empty());
}

TEST_F(AudioSourceTest, VolumeAndPitchReachTheOutput) {
    source->SetVolume(0.4f);
    source->SetPitch(1.05f);
    source->SetClip(MakeClip(1.0f));
    source->Play();
    source->PlayOneShot(MakeClip(1.0f), 0.5f);
    ASSERT_EQ(output().voices().size(), 2u);
    // Voices are ordered by id, so the first is the clip started first and the last is the
    // one-shot. Both are copies, which is why later checks read the backend again.
    auto main = output().voices().begin()->second.params;
    auto shot = output().voices().rbegin()->second.params;
    EXPECT_FLOAT_EQ(main.gain, 0.4f);
    // A one-shot's own scale multiplies the source volume: 0.4 * 0.5 = 0.2, and after the change
    // below 0.1 * 0.5 = 0.05.
    EXPECT_FLOAT_EQ(shot.gain, 0.2f);
    EXPECT_FLOAT_EQ(main.pitch, 1.05f);

    // Changes apply at once to what is sounding, one-shots included.
    source->SetVolume(0.1f);
    source->SetPitch(1.0f);
    for (const auto& [id, v] : output().voices()) EXPECT_FLOAT_EQ(v.params.pitch, 1.0f);
    EXPECT_FLOAT_EQ(output().voices().rbegin()->second.params.gain, 0.05f);

    // Out-of-range settings are clamped the way the output can take them.
    source->SetVolume(3.0f);
    source->SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 0.0f);
}

TEST_F(AudioSourceTest, PitchZeroHoldsAndLoopRepeats) {
    source->SetClip(MakeClip(0.25f));
    source->SetLoop(true);
    source->Play();
    Frames(40);
    EXPECT_TRUE(source->isPlaying());
    // 40 frames are about 0.667 s, so the 0.25 s clip is in its third pass at about 0.167 s.
    EXPECT_NEAR(source->time(), std::fmod(40 * kFrame, 0.25f), 1e-3);
    source->SetPitch(0.0f);
    const float held = source->time();
    Frames(30);
    EXPECT_FLOAT_EQ(source->time(), held);
    source->SetPitch(1.0f);
    source->SetLoop(false);
    // Playback goes on from the held position of about 0.167 s, leaving some 5 frames of the clip;
    // with the loop off, 20 are more than enough to end it.
    Frames(20);
    EXPECT_FALSE(source->isPlaying());
}

// Sounds run on real time: an elevator's departure plays while the game is stopped.
TEST_F(AudioSourceTest, StoppedGameTimeDoesNotHoldSounds) {
    ash::Time::timeScale = 0.0f;
    source->PlayOneShot(MakeClip(0.5f));
    Frames(30);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedOrDisabledSourcesFallSilent) {
    source->SetClip(MakeClip(1.0f));
    source->SetLoop(true);
    source->Play();
    source->SetEnabled(false);
    // Disabling silences the source at once, without waiting for a frame.
    EXPECT_FALSE(source->isPlaying());
    source->SetEnabled(true);
    source->PlayOneShot(MakeClip(1.0f));
    ash::Destroy(source->gameObject());
    // Destruction gets one frame to take effect before the voices are counted, in the system as
    // well as in the backend.
    Frames(1);
    EXPECT_EQ(system().voiceCount(), 0u);
    EXPECT_TRUE(output().voices().empty());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsItSeekingMovesIt) {
    source->SetClip(MakeClip(1.0f));
    source->Play();
    source->SetTime(0.75f);
    EXPECT_NEAR(source->time(), 0.75f, 1e-6);
    // Seeking to 0.75 s leaves 0.25 s, or 15 frames: still playing after 14, finished after one
    // more.
    Frames(14);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());

    source->SetTime(0.5f);  // while stopped: where the next Play starts
    source->Play();
    EXPECT_NEAR(source->time(), 0.5f, 1e-6);
    source->SetClip(MakeClip(1.0f));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayWithoutAClipIsHarmless) {
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    // The message names the object from SetUp, so whoever reads the log can find the source.
    EXPECT_TRUE(log.Contains("PlayOneShot without a clip on Speaker"));
}

// Content sets a source up by its field names; one marked to play on awake starts when enabled.
TEST_F(AudioSourceTest, ContentFieldsSetUpTheSource) {
    const ash::TypeInfo* type = ash::TypeRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    auto* go = ash::GameObject::Create("Music");
    // Inactive before the component is added, so play-on-awake cannot act until all fields are
    // set; activating the object below then starts the music.
    go->SetActive(false);
    auto* music = go->AddComponent<ash::AudioSource>();
    ash::FieldContext ctx;
    std::string err;
    const nlohmann::json fields = {{"clip", "musicSounds/1"}, {"volume", 0.3}, {"pitch", 1.1}, {"loop", true},
                                   {"playOnAwake", true}};
    // The JSON object iterates its keys in sorted order, not as written, so the fields must not
    // depend on the order in which they are set.
    for (const auto& [name, value] : fields.items()) {
        const ash::FieldInfo* f = type->FindField(name);
        ASSERT_NE(f, nullptr) << name;
        ASSERT_TRUE(f->set(*music, ash::ViewOf(value), ctx, err)) << name << ": " << err;
    }
    // The reference is a bank name and an index: "musicSounds/1" is clip 1 of musicSounds. Reading
    // the field below gives the same text back.
    EXPECT_EQ(music->clip(), ash::SoundBanks::Default().Clip("musicSounds", 1));
    EXPECT_FALSE(music->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());
    EXPECT_EQ(type->FindField("clip")->get(*music), "musicSounds/1");
    EXPECT_FALSE(type->FindField("clip")->set(*music, ash::Json("noSuchBank/0"), ctx, err));
}

// Instantiating a playing source copies its settings and points to the same clip, but the copy
// starts silent.
TEST_F(AudioSourceTest, CopiesDoNotInheritPlayback) {
    source->SetClip(MakeClip(1.0f));
    source->SetVolume(0.3f);
    source->Play();
    auto* copy = ash::Instantiate(*source->gameObject());
    auto* s2 = copy->GetComponent<ash::AudioSource>();
    ASSERT_NE(s2, nullptr);
    EXPECT_FALSE(s2->isPlaying());
    EXPECT_FLOAT_EQ(s2->volume(), 0.3f);
    EXPECT_EQ(s2->clip(), source->clip());
}

}  // namespace
