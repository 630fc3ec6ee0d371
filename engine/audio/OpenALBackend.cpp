/*
 * Plays voices through OpenAL, using a pool of sources and one 16-bit buffer per clip. StartVoice
 * converts the clip on first use, borrows a source and records which one the voice got;
 * UpdateVoice and StopVoice look it up by voice id and ignore ids they don't know. Flush frees the
 * buffers of clips that have gone and logs the first OpenAL error it sees. The factory at the end
 * opens the device and makes the context current, which the calls in the class rely on.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Debug.h"

namespace ash {

namespace {

// Sources are pooled: a voice borrows one and returns it when it stops. 64 voices is far more than
// a level sounds at once; past that the newest sound is dropped rather than cutting an older one.
constexpr size_t kMaxSources = 64;

class OpenALBackend final : public AudioBackend {
public:
    // Takes over both handles; the destructor destroys the context and closes the device.
    OpenALBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    ~OpenALBackend() override {
        // Sources go before buffers because OpenAL refuses to delete a buffer that is still
        // attached to a source. The context and then the device can go only after both.
        for (auto& s : sources_) {
            alSourceStop(s.id);
            alSourcei(s.id, AL_BUFFER, 0);
            alDeleteSources(1, &s.id);
        }
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string_view name() const override { return "openal"; }

    void StartVoice(uint32_t voice, const AudioClipPtr& clip, double offset, const VoiceParams& p) override {
        if (!clip || clip->samples.empty()) return;
        ALuint buffer = BufferFor(clip);
        if (!buffer) return;
        Source* s = FreeSource();
        // The caller gets no sign of the drop: the system keeps its voice and clock, so the sound
        // still reads as playing, and later updates or stops for this id find nothing here.
        if (!s) {
            if (!saidFull_) Debug::Log("audio: all sound channels are busy; a sound was dropped");
            saidFull_ = true;
            return;
        }
        s->voice = voice;
        s->clip = clip;
        alSourcei(s->id, AL_BUFFER, static_cast<ALint>(buffer));
        // A position of zero relative to the listener keeps the sound free of panning and distance
        // falloff.
        alSourcei(s->id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s->id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        Apply(*s, p);
        alSourcef(s->id, AL_SEC_OFFSET, static_cast<float>(std::max(0.0, offset)));
        if (p.pitch > 0.0f) alSourcePlay(s->id);
        else alSourcePause(s->id);
        // Stores an index, not the pointer, because sources_ may reallocate as it grows. Sources
        // are not removed before the destructor, so the index stays good.
        byVoice_[voice] = static_cast<size_t>(s - sources_.data());
    }

    void UpdateVoice(uint32_t voice, const VoiceParams& p) override {
        auto it = byVoice_.find(voice);
        if (it == byVoice_.end()) return;
        Source& s = sources_[it->second];
        // Must be read before Apply, which overwrites the stored parameters.
        const bool wasHeld = s.params.pitch <= 0.0f;
        Apply(s, p);
        if (wasHeld && p.pitch > 0.0f) alSourcePlay(s.id);
        if (!wasHeld && p.pitch <= 0.0f) alSourcePause(s.id);
    }

    void StopVoice(uint32_t voice) override {
        auto it = byVoice_.find(voice);
        if (it == byVoice_.end()) return;
        Release(sources_[it->second]);
        byVoice_.erase(it);
    }

    void Flush() override {
        // Drop the buffers of clips nobody holds any more (a clip is never freed while it plays,
        // because the source keeps a reference to it).
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // The map holds weak references, so a cached buffer does not keep its clip alive.
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
        ALenum err = alGetError();
        if (err != AL_NO_ERROR && !saidError_) {
            Debug::Log("audio: OpenAL error " + std::to_string(err));
            saidError_ = true;
        }
    }

private:
    struct Source {
        ALuint id = 0;
        uint32_t voice = 0;  // 0 = free
        AudioClipPtr clip;
        // Gain and pitch of -1 lie outside their normal range, so the first Apply on a fresh
        // source sees both as changed.
        VoiceParams params{-1.0f, -1.0f, false};
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };

    void Apply(Source& s, const VoiceParams& p) {
        if (p.gain != s.params.gain) alSourcef(s.id, AL_GAIN, std::max(0.0f, p.gain));
        // Pitch 0 is not passed on as a pitch; StartVoice and UpdateVoice use a pause to hold the
        // sound.
        if (p.pitch != s.params.pitch && p.pitch > 0.0f) alSourcef(s.id, AL_PITCH, p.pitch);
        if (p.loop != s.params.loop) alSourcei(s.id, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        s.params = p;
    }

    void Release(Source& s) {
        alSourceStop(s.id);
        alSourcei(s.id, AL_BUFFER, 0);
        s.voice = 0;
        s.clip.reset();
        s.params = VoiceParams{-1.0f, -1.0f, false};
    }

    // Looks for a source that is unused or has finished, and creates another only when there is
    // none, up to kMaxSources. Returns null when the pool is full or OpenAL cannot make one. The
    // pointer holds only until the pool next grows.
    Source* FreeSource() {
        for (auto& s : sources_) {
            if (s.voice == 0) return &s;
            // A source that finished on its own is free again although the system's clock may not
            // have ended its voice yet (the two clocks differ by a fraction of a frame).
            ALint state = 0;
            alGetSourcei(s.id, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                // The old voice must lose its entry here; otherwise the system's later StopVoice
                // for it would cut off the new sound on this source.
                byVoice_.erase(s.voice);
                Release(s);
                return &s;
            }
        }
        if (sources_.size() >= kMaxSources) return nullptr;
        Source s;
        // Clears any earlier error, so the check below tells about alGenSources alone.
        alGetError();
        alGenSources(1, &s.id);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        sources_.push_back(s);
        return &sources_.back();
    }

    ALuint BufferFor(const AudioClipPtr& clip) {
        auto it = buffers_.find(clip.get());
        // Clips are found by address, and a new clip can be allocated where a dead one was. The
        // expired check keeps it from getting the dead clip's sound.
        if (it != buffers_.end() && !it->second.clip.expired()) return it->second.id;
        if (it != buffers_.end()) {
            alDeleteBuffers(1, &it->second.id);
            buffers_.erase(it);
        }
        std::vector<int16_t> pcm(clip->samples.size());
        for (size_t i = 0; i < pcm.size(); ++i) {
            const float v = std::clamp(clip->samples[i], -1.0f, 1.0f);
            // Scales to -32767..32767: 1.0 gives 32767 and 0.5 gives 16384 after rounding. The
            // clamp above keeps louder samples from overflowing 16 bits.
            pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
        }
        Buffer b;
        b.clip = clip;
        alGetError();
        alGenBuffers(1, &b.id);
        alBufferData(b.id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     clip->frequency);
        // A failed clip is not stored, so the next StartVoice with it tries again; 0 tells the
        // caller to give up on this voice.
        if (alGetError() != AL_NO_ERROR) {
            Debug::Log("audio: clip " + clip->name + " could not be loaded into OpenAL");
            alDeleteBuffers(1, &b.id);
            return 0;
        }
        buffers_[clip.get()] = b;
        return b.id;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<Source> sources_;
    std::unordered_map<uint32_t, size_t> byVoice_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    bool saidFull_ = false;
    bool saidError_ = false;
};

}  // namespace

// Returns null with a reason in `error` when the device or context fails, having released whatever
// was opened. InstallAudio then logs the reason and goes on with silent output.
std::unique_ptr<AudioBackend> CreateOpenALBackend(std::string& error, const std::string& deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        error = deviceName.empty() ? "no audio output device could be opened"
                                   : "the audio device \"" + deviceName + "\" could not be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the audio device refused a playback context";
        return nullptr;
    }
    return std::make_unique<OpenALBackend>(device, context);
}

}  // namespace ash
