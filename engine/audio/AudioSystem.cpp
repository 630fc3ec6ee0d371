/*
 * Keeps a list of sounding voices, moves their positions by real time and tells an output backend
 * what to sound. A play call turns a source and a clip into a voice, starts it in the backend and
 * remembers the parameters sent, so that later calls send just the changes. BeginFrame advances
 * the clocks and drops finished voices; Render then pushes new volume, pitch, loop and master
 * gain. The clock here, not the backend, decides when a voice ends, so timing is the same with
 * silent output.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBanks.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace ash {

namespace {

// A voice ends when its position is within this much of the clip's end (seconds): frame times
// are floats, and a clip that lasts exactly N frames must end on the N-th frame.
constexpr double kEndSlack = 1e-6;

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // A null backend becomes the silent one, here and in SetBackend, so the other methods use
    // backend_ without a check.
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
    order = 100;
}

AudioSystem::~AudioSystem() {
    for (auto& v : voices_) backend_->StopVoice(v.id);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<SilentAudioBackend>();
    for (auto& v : voices_) backend_->StopVoice(v.id);
    backend_ = std::move(backend);
    for (auto& v : voices_) {
        // A voice whose source is gone is not restarted; the next Advance removes it.
        auto* s = static_cast<AudioSource*>(Object::Resolve(v.source));
        if (!s) continue;
        v.sent = ParamsFor(*s, v);
        backend_->StartVoice(v.id, v.clip, v.position, v.sent);
    }
}

VoiceParams AudioSystem::ParamsFor(const AudioSource& s, const Voice& v) const {
    VoiceParams p;
    // The three factors multiply: volume 0.5, scale 0.5 and master 0.5 give 0.125. One-shots get
    // loop false whatever the source says.
    p.gain = s.volume() * v.volumeScale * masterGain_;
    p.pitch = s.pitch();
    p.loop = v.main && s.loop();
    return p;
}

void AudioSystem::Start(Voice v, const AudioSource& s, double offset) {
    v.id = nextVoice_++;
    v.source = s.instanceId();
    v.position = offset;
    v.sent = ParamsFor(s, v);
    backend_->StartVoice(v.id, v.clip, offset, v.sent);
    voices_.push_back(std::move(v));
}

void AudioSystem::PlayMain(const AudioSource& s, const AudioClipPtr& clip, double offset) {
    // The old clip stops before the new one is checked, so playing a null or empty clip still
    // silences the previous one.
    StopMain(s.instanceId());
    if (!clip || clip->samples.empty()) return;
    Voice v;
    v.clip = clip;
    v.main = true;
    Start(std::move(v), s, std::clamp(offset, 0.0, static_cast<double>(clip->length())));
}

void AudioSystem::PlayOneShot(const AudioSource& s, const AudioClipPtr& clip, float volumeScale) {
    if (!clip || clip->samples.empty()) return;
    Voice v;
    v.clip = clip;
    v.volumeScale = volumeScale;
    Start(std::move(v), s, 0.0);
}

void AudioSystem::StopMain(ObjectId source) {
    std::erase_if(voices_, [&](const Voice& v) {
        // The predicate also stops the voice in the backend, so the list and the output change
        // together.
        if (v.source != source || !v.main) return false;
        backend_->StopVoice(v.id);
        return true;
    });
}

void AudioSystem::StopAll(ObjectId source) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source != source) return false;
        backend_->StopVoice(v.id);
        return true;
    });
}

bool AudioSystem::IsPlaying(ObjectId source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; });
}

double AudioSystem::MainTime(ObjectId source) const {
    for (const auto& v : voices_)
        if (v.source == source && v.main) return v.position;
    return -1.0;
}

void AudioSystem::Refresh(const AudioSource& s) {
    for (auto& v : voices_) {
        if (v.source != s.instanceId()) continue;
        VoiceParams p = ParamsFor(s, v);
        if (p.gain != v.sent.gain || p.pitch != v.sent.pitch || p.loop != v.sent.loop) {
            backend_->UpdateVoice(v.id, p);
            v.sent = p;
        }
    }
}

void AudioSystem::Advance(double seconds) {
    if (seconds <= 0.0) return;
    std::erase_if(voices_, [&](Voice& v) {
        auto* s = static_cast<AudioSource*>(Object::Resolve(v.source));
        if (!s) {
            backend_->StopVoice(v.id);
            return true;
        }
        const double length = v.clip->length();
        // The current pitch scales just this step: 0.1 s at pitch 2 moves 0.2 s into the clip, and
        // pitch 0 leaves the position alone.
        v.position += seconds * s->pitch();
        if (v.main && s->loop()) {
            // Keeps the overshoot: in a 1 s loop, 0.95 plus 0.1 wraps to 0.05. A step longer than
            // the clip wraps correctly too.
            if (length > 0.0 && v.position >= length) v.position = std::fmod(v.position, length);
            return false;
        }
        // Ten steps of 0.1 sum to just under 1.0 in floating point; the slack still ends a 1 s
        // clip on the tenth.
        if (v.position + kEndSlack >= length) {
            backend_->StopVoice(v.id);
            return true;
        }
        return false;
    });
}

void AudioSystem::BeginFrame() { Advance(Time::unscaledDeltaTime); }

void AudioSystem::Render() {
    for (auto& v : voices_) {
        auto* s = static_cast<AudioSource*>(Object::Resolve(v.source));
        if (!s) continue;
        VoiceParams p = ParamsFor(*s, v);
        if (p.gain != v.sent.gain || p.pitch != v.sent.pitch || p.loop != v.sent.loop) {
            backend_->UpdateVoice(v.id, p);
            v.sent = p;
        }
    }
    backend_->Flush();
}

void InstallAudio(bool silent, const std::string& device) {
    TypeOf<AudioSource>();
    SoundBanks::Default();
    Engine& engine = Engine::Get();
    // A second call stops here, before another device is opened.
    if (engine.FindSubsystem<AudioSystem>()) return;
    std::unique_ptr<AudioBackend> backend;
    if (!silent) {
        std::string error;
        backend = CreateOpenALBackend(error, device);
        if (!backend) Debug::Log("audio: " + error + "; sound is off for this run");
    }
    engine.AddSubsystem(std::make_shared<AudioSystem>(std::move(backend)));
}

}  // namespace ash
