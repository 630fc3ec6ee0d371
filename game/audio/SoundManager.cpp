/*
 * Keeps one sound manager alive across levels and plays effects and music through two shared audio
 * sources. Awake settles which instance survives, then reads the stored volumes and fills the
 * banks that the content left empty. Effects are one-shots scaled by the master sound volume;
 * music sets its source's volume from the master and a per-track factor that is remembered for
 * later changes. Fades run as coroutines on this component and work on the source passed in.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioFields.h"
#include "engine/audio/SoundBanks.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "game/persistence/PrefKeys.h"

namespace game {

ASH_DEFINE_COMPONENT(SoundManager)

namespace {

ash::Ref<SoundManager>& Instance() {
    static ash::Ref<SoundManager> r;
    return r;
}

// Every bank field by the name of its synthesised bank.
#define ASH_SOUND_BANKS(X)                                                                                        \
    X(soundtrack) X(H_WalkFlipFlopsSounds) X(H_RunFlipFlopsSounds) X(H_WalkBootsSounds) X(H_RunBootsSounds)        \
    X(H_WalkHHSounds) X(H_RunHHSounds) X(H_WalkSneakersSounds) X(H_RunSneakersSounds) X(H_WalkMoccasinsSounds)     \
    X(H_RunMoccasinsSounds) X(manScreamSounds) X(womanScreamSounds) X(speachSounds) X(drinkingSounds)              \
    X(zombieHearSounds) X(zombieChaseSounds) X(zombieBiteSounds) X(zombieEatingSounds) X(zombieHurtSounds)         \
    X(disappointmentSounds) X(reanimationSounds) X(Z_WalkBootsSounds) X(Z_RunBootsSounds) X(Z_WalkBareSounds)      \
    X(Z_RunBareSounds) X(zombieBurpSounds) X(punchSounds) X(headShotSounds) X(rikoshetSounds) X(bodyFallSounds)    \
    X(bodyFallSoundsHeavy) X(gunsSounds) X(UISounds) X(doorSounds) X(furnitureSounds) X(elevatorSounds)            \
    X(canSounds) X(musicSounds) X(toggleSounds) X(miscSounds)

}  // namespace

void SoundManager::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<SoundManager> b(t);
    b.Field("soundSource", &SoundManager::soundSource)
        .Field("musicSource", &SoundManager::musicSource)
        .Field("lowPitchRange", &SoundManager::lowPitchRange)
        .Field("highPitchRange", &SoundManager::highPitchRange)
        .Field("punchKnockdownSound", &SoundManager::punchKnockdownSound);
// The macro's # turns each field name into the string it is reflected under, and FillEmptyBanks
// expands the same list, so a bank added there reaches both.
#define ASH_BANK_FIELD(n) b.Field(#n, &SoundManager::n);
    ASH_SOUND_BANKS(ASH_BANK_FIELD)
#undef ASH_BANK_FIELD
}

SoundManager* SoundManager::instance() { return Instance().Get(); }

void SoundManager::Awake() {
    if (!Instance()) {
        Instance() = this;
    } else if (Instance().Get() != this) {
        // A later copy removes its whole object and stops before touching volumes or banks; its
        // OnDestroy leaves Instance alone because that holds the first one.
        ash::Destroy(gameObject());
        return;
    }
    // The level brings it inside the game manager's object; once it is the one sound manager it
    // stands on its own, so it outlives the manager (the closing of the story removes that one).
    if (transform()->parent()) transform()->SetParent(nullptr);
    ash::DontDestroyOnLoad(gameObject());
    LoadVolumes();
    FillEmptyBanks();
}

void SoundManager::OnDestroy() {
    if (Instance().Get() == this) Instance().Reset();
}

void SoundManager::FillEmptyBanks() {
    const ash::SoundBanks& banks = ash::SoundBanks::Default();
#define ASH_BANK_FILL(n) \
    if (n.empty()) n = banks.Bank(#n);
    ASH_SOUND_BANKS(ASH_BANK_FILL)
#undef ASH_BANK_FILL
    if (!punchKnockdownSound) punchKnockdownSound = banks.Clip("punchKnockdownSound", 0);
}

void SoundManager::LoadVolumes() {
    masterSoundVolume = PrefKeys::soundVol.Get();
    masterMusicVolume = PrefKeys::musicVol.Get();
}

void SoundManager::PlaySingle(float volMultiplier, const ash::AudioClipPtr& clip) {
    if (!soundSource || !clip) return;
    // RandomizeSfx leaves its random pitch on this shared source, so it has to be put back to
    // normal first.
    soundSource->SetPitch(1.0f);
    soundSource->PlayOneShot(clip, masterSoundVolume * volMultiplier);
}

void SoundManager::RandomizeSfx(float volMultiplier, const Clips& clips) {
    if (!soundSource || clips.empty()) return;
    // The index is used unchecked, so the upper bound must be exclusive: 4 clips need 0 to 3. An
    // empty slot plays nothing.
    int index = ash::Random::Range(0, static_cast<int>(clips.size()));
    soundSource->SetPitch(ash::Random::Range(lowPitchRange, highPitchRange));
    if (clips[static_cast<size_t>(index)])
        soundSource->PlayOneShot(clips[static_cast<size_t>(index)], masterSoundVolume * volMultiplier);
}

void SoundManager::PlayMusic(float volMultiplier, const ash::AudioClipPtr& clip) {
    if (!musicSource) return;
    // Kept so SetMasterMusicVolume can rescale the playing track: with a factor of 0.8, lowering
    // the master from 1 to 0.5 moves the source from 0.8 to 0.4.
    musicFactor_ = volMultiplier;
    musicSource->SetVolume(masterMusicVolume * volMultiplier);
    musicSource->SetClip(clip);
    musicSource->Play();
}

void SoundManager::SetMasterMusicVolume(float volume) {
    masterMusicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (musicSource) musicSource->SetVolume(masterMusicVolume * musicFactor_);
}

void SoundManager::FadeOut(ash::AudioSource* audioSource, float fadeTime, float soundVolume) {
    if (audioSource) StartCoroutine(FadeOutRoutine(audioSource, fadeTime, soundVolume));
}

void SoundManager::FadeIn(ash::AudioSource* audioSource, float fadeTime, float soundVolume) {
    if (audioSource) StartCoroutine(FadeInRoutine(audioSource, fadeTime, soundVolume));
}

// Each frame takes off soundVolume * deltaTime / fadeTime: from 0.8 over 2 s at 0.02 s a frame
// that is 0.008, so about 100 frames. A source that starts quieter is done sooner. The Ref is
// tested after every wait, as the source may be destroyed meanwhile.
ash::Routine SoundManager::FadeOutRoutine(ash::Ref<ash::AudioSource> audioSource, float fadeTime, float soundVolume) {
    ash::Debug::Log("FadeOut audio");
    // A zero or negative time, or a silent full volume, ends the fade at once.
    while (audioSource && audioSource->volume() > 0.0f && fadeTime > 0.0f && soundVolume > 0.0f) {
        audioSource->SetVolume(audioSource->volume() - soundVolume * ash::Time::deltaTime / fadeTime);
        co_await ash::NextFrame{};
    }
    if (!audioSource) co_return;
    audioSource->Stop();
    // Restored after Stop, so the silent source is ready at the given volume for its next Play.
    audioSource->SetVolume(soundVolume);
}

ash::Routine SoundManager::FadeInRoutine(ash::Ref<ash::AudioSource> audioSource, float fadeTime, float soundVolume) {
    ash::Debug::Log("FadeIn audio");
    if (!audioSource) co_return;
    // A source cannot go above full volume, so a larger target would never be reached.
    soundVolume = std::clamp(soundVolume, 0.0f, 1.0f);
    // Silenced before Play, so the start is not heard at the old volume.
    audioSource->SetVolume(0.0f);
    audioSource->Play();
    while (audioSource && audioSource->volume() < soundVolume && fadeTime > 0.0f) {
        audioSource->SetVolume(audioSource->volume() + soundVolume * ash::Time::deltaTime / fadeTime);
        co_await ash::NextFrame{};
    }
    // Lands exactly on the target: the last step may overshoot it, and a fade time of zero or less
    // skips the loop altogether.
    if (audioSource) audioSource->SetVolume(soundVolume);
}

}  // namespace game
