#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"

namespace ash {

class AudioSource;

// Keeps the playback clock of every sounding voice and drives the backend. Voices advance by the
// frame's real time at the start of each frame, so a clip of length L played at pitch p reads as
// playing for exactly L / p seconds of frames after the frame that started it, with or without a
// sound card.
class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    AudioBackend& backend() { return *backend_; }
    // Swaps the output (tests, or a device lost); the voices that sound go on in the new one.
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    void BeginFrame() override;
    void Render() override;

    // Used by AudioSource.
    void PlayMain(const AudioSource& s, const AudioClipPtr& clip, double offset);
    void PlayOneShot(const AudioSource& s, const AudioClipPtr& clip, float volumeScale);
    void StopMain(ObjectId source);
    void StopAll(ObjectId source);
    bool IsPlaying(ObjectId source) const;
    // Position of the source's clip in seconds, or a negative value when it does not play.
    double MainTime(ObjectId source) const;
    // Brings the output in line with the source's volume, pitch and loop at once.
    void Refresh(const AudioSource& s);

    // One factor over every voice, 0..1 (the player's master volume); sounding voices follow it
    // at the next render.
    void SetMasterGain(float gain) { masterGain_ = gain < 0.0f ? 0.0f : gain > 1.0f ? 1.0f : gain; }
    float masterGain() const { return masterGain_; }

    // Voices sounding now (diagnostics, tests).
    size_t voiceCount() const { return voices_.size(); }

    // Advances all voices by `seconds` of real time (BeginFrame does this with the frame's time).
    void Advance(double seconds);

private:
    struct Voice {
        uint32_t id = 0;
        ObjectId source;
        AudioClipPtr clip;
        double position = 0.0;  // seconds into the clip
        float volumeScale = 1.0f;
        bool main = false;
        VoiceParams sent;
    };

    VoiceParams ParamsFor(const AudioSource& s, const Voice& v) const;
    void Start(Voice v, const AudioSource& s, double offset);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    uint32_t nextVoice_ = 1;
    float masterGain_ = 1.0f;
};

// Adds the audio system to the engine (once) and registers AudioSource. `silent` (headless runs,
// tests) uses the silent backend; otherwise OpenAL Soft, falling back to silent with a log line
// when no device opens. `device` names an output device (empty: the system's default). The sound
// banks are synthesised on the first call of the process.
void InstallAudio(bool silent, const std::string& device = "");

}  // namespace ash
