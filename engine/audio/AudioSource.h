#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace ash {

// A sound emitter on an object. `Play` sounds its clip (once, or repeating with `loop`);
// `PlayOneShot` sounds any clip on top without touching the clip or the other sounds, so one-shots
// overlap freely. Volume and pitch apply to everything the source is sounding, at once.
// Sounds run on real time: a stopped game clock (time scale 0) does not hold them.
class AudioSource final : public Component {
    ASH_COMPONENT(AudioSource)

public:
    const AudioClipPtr& clip() const { return clip_; }
    // Changing the clip stops the one that is playing (one-shots go on).
    void SetClip(AudioClipPtr clip);
    // 0..1 linear gain; values outside are clamped.
    float volume() const { return volume_; }
    void SetVolume(float v);
    // Playback speed: 1 as recorded, 2 an octave up and twice as fast; clamped to 0..3 (0 holds).
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool loop() const { return loop_; }
    void SetLoop(bool on);

    // Starts the clip from the beginning (or from the time set while stopped); restarts it if playing.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Sounds `clip` once at volume × volumeScale, overlapping whatever else plays.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // True while the clip or any one-shot of this source is sounding.
    bool isPlaying() const;
    // Position in the clip in seconds (0 when it is not playing); setting it seeks.
    float time() const;
    void SetTime(float seconds);

    // Play the clip whenever the component is enabled (content flag).
    bool playOnAwake = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    float startTime_ = 0.0f;  // where the next Play starts, seconds
};

}  // namespace ash
