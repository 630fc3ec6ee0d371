/*
 * Keeps a source's sound settings and passes playback requests to the audio system, which finds
 * the source's voices by instance id. Without that system, settings are still stored but nothing
 * plays. startTime_ holds a position chosen while no main sound runs, and the next Play uses it
 * up.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioFields.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace ash {

ASH_DEFINE_COMPONENT(AudioSource)

void AudioSource::Reflect(TypeInfo& t) {
    TypeBuilder<AudioSource>(t)
        .Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume_)
        .Field("pitch", &AudioSource::pitch_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

namespace {

AudioSystem* System() { return Engine::Get().FindSubsystem<AudioSystem>(); }

}  // namespace

void AudioSource::SetClip(AudioClipPtr clip) {
    // Assigning the same clip again leaves a running sound undisturbed.
    if (clip == clip_) return;
    if (auto* sys = System()) sys->StopMain(instanceId());
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    // Refresh is handed the source, not the value, so the field must be set first.
    if (auto* sys = System()) sys->Refresh(*this);
}

void AudioSource::SetPitch(float p) {
    pitch_ = std::clamp(p, 0.0f, 3.0f);
    if (auto* sys = System()) sys->Refresh(*this);
}

void AudioSource::SetLoop(bool on) {
    loop_ = on;
    if (auto* sys = System()) sys->Refresh(*this);
}

void AudioSource::Play() {
    const float offset = startTime_;
    // Cleared even when there is no clip: after SetTime(2), one Play starts at 2 and the next at
    // 0.
    startTime_ = 0.0f;
    if (!clip_) return;
    if (auto* sys = System()) sys->PlayMain(*this, clip_, offset);
}

void AudioSource::Stop() {
    startTime_ = 0.0f;
    if (auto* sys = System()) sys->StopAll(instanceId());
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) {
        Debug::Log("PlayOneShot without a clip on " + (gameObject() ? gameObject()->name : std::string("?")));
        return;
    }
    if (auto* sys = System()) sys->PlayOneShot(*this, clip, std::max(0.0f, volumeScale));
}

bool AudioSource::isPlaying() const {
    auto* sys = System();
    return sys && sys->IsPlaying(instanceId());
}

float AudioSource::time() const {
    auto* sys = System();
    // A negative time means no main sound is running, so the pending start position is reported
    // instead.
    const double t = sys ? sys->MainTime(instanceId()) : -1.0;
    return t < 0.0 ? startTime_ : static_cast<float>(t);
}

void AudioSource::SetTime(float seconds) {
    const float len = clip_ ? clip_->length() : 0.0f;
    // Without a clip the length is 0 and so is the result; with a 4-second clip, 9 becomes 4. A
    // running sound is restarted there, otherwise the position waits for Play.
    const float t = std::clamp(seconds, 0.0f, len);
    auto* sys = System();
    if (sys && sys->MainTime(instanceId()) >= 0.0) {
        sys->PlayMain(*this, clip_, t);
    } else {
        startTime_ = t;
    }
}

void AudioSource::OnEnable() {
    // Runs on each enable, not just the first. The clip test also keeps startTime_, which Play
    // would clear.
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // Unlike Stop, this leaves startTime_ as it is.
    if (auto* sys = System()) sys->StopAll(instanceId());
}

void AudioSource::OnDestroy() {
    if (auto* sys = System()) sys->StopAll(instanceId());
}

}  // namespace ash
