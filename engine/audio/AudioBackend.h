#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace ash {

// What a playing sound asks of the output: loudness (0..1 linear gain), speed (pitch 1 = as
// recorded; 0 holds it), and whether it repeats.
struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

// The sound output behind the audio system. The system keeps the playback clock of every voice
// itself (so the game behaves the same with or without a sound card); a backend only makes the
// voices heard. Voice ids are chosen by the system and never reused within a run.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // Starts `clip` at `offset` seconds into it.
    virtual void StartVoice(uint32_t voice, const AudioClipPtr& clip, double offset, const VoiceParams& p) = 0;
    virtual void UpdateVoice(uint32_t voice, const VoiceParams& p) = 0;
    virtual void StopVoice(uint32_t voice) = 0;
    // Once a frame, after the voices were updated.
    virtual void Flush() {}
};

// Plays nothing, but remembers what it was told: used headless, in tests, and when no device opens.
class SilentAudioBackend final : public AudioBackend {
public:
    struct Voice {
        AudioClipPtr clip;
        double offset = 0.0;
        VoiceParams params;
    };

    std::string_view name() const override { return "silent"; }
    void StartVoice(uint32_t voice, const AudioClipPtr& clip, double offset, const VoiceParams& p) override {
        voices_[voice] = Voice{clip, offset, p};
    }
    void UpdateVoice(uint32_t voice, const VoiceParams& p) override {
        auto it = voices_.find(voice);
        if (it != voices_.end()) it->second.params = p;
    }
    void StopVoice(uint32_t voice) override { voices_.erase(voice); }

    // The voices that would be sounding now, by id.
    const std::map<uint32_t, Voice>& voices() const { return voices_; }

private:
    std::map<uint32_t, Voice> voices_;
};

// OpenAL Soft on the named output device (empty: the system's default); null (with `error`) when no
// device or context opens.
std::unique_ptr<AudioBackend> CreateOpenALBackend(std::string& error, const std::string& device = "");

}  // namespace ash
