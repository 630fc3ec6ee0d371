#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// The game's one audio component: a source for one-shot effects, a source for music, the two master
// volumes and the clip banks every other part picks its sounds from by bank and index. The first one
// created becomes a root object of its own and survives every scene load; later copies remove their
// scene object.
class SoundManager : public ash::Component {
    ASH_COMPONENT(SoundManager)

public:
    using Clips = std::vector<ash::AudioClipPtr>;

    // The surviving sound manager, or null.
    static SoundManager* instance();

    ash::Ref<ash::AudioSource> soundSource;
    ash::Ref<ash::AudioSource> musicSource;
    float masterSoundVolume = 0.5f;  // 0..1
    float masterMusicVolume = 1.0f;  // 0..1
    float lowPitchRange = 0.95f;
    float highPitchRange = 1.05f;

    // Banks, in declaration order. A bank the content leaves empty is taken from the synthesised
    // bank of the same name.
    Clips soundtrack;
    Clips H_WalkFlipFlopsSounds, H_RunFlipFlopsSounds, H_WalkBootsSounds, H_RunBootsSounds, H_WalkHHSounds,
        H_RunHHSounds, H_WalkSneakersSounds, H_RunSneakersSounds, H_WalkMoccasinsSounds, H_RunMoccasinsSounds;
    Clips manScreamSounds, womanScreamSounds, speachSounds, drinkingSounds;
    Clips zombieHearSounds, zombieChaseSounds, zombieBiteSounds, zombieEatingSounds, zombieHurtSounds,
        disappointmentSounds, reanimationSounds;
    Clips Z_WalkBootsSounds, Z_RunBootsSounds, Z_WalkBareSounds, Z_RunBareSounds;
    Clips zombieBurpSounds, punchSounds;
    ash::AudioClipPtr punchKnockdownSound;
    Clips headShotSounds, rikoshetSounds, bodyFallSounds, bodyFallSoundsHeavy, gunsSounds, UISounds, doorSounds,
        furnitureSounds, elevatorSounds, canSounds, musicSounds, toggleSounds, miscSounds;

    // One clip on the effects source at pitch 1 and masterSoundVolume × volMultiplier.
    void PlaySingle(float volMultiplier, const ash::AudioClipPtr& clip);
    // A random clip of `clips` at a random pitch in [lowPitchRange, highPitchRange].
    void RandomizeSfx(float volMultiplier, const Clips& clips);
    // Replaces the music with `clip` from its start at masterMusicVolume × volMultiplier.
    void PlayMusic(float volMultiplier, const ash::AudioClipPtr& clip);
    // Linear fades over `fadeTime` seconds of game time; `soundVolume` is the source's full volume,
    // which a faded-out source gets back once stopped.
    void FadeOut(ash::AudioSource* audioSource, float fadeTime, float soundVolume);
    void FadeIn(ash::AudioSource* audioSource, float fadeTime, float soundVolume);
    // A new master music volume; the music playing follows it at once, at the factor it was
    // started with.
    void SetMasterMusicVolume(float volume);
    // The master volumes from the preference store.
    void LoadVolumes();

    void Awake() override;
    void OnDestroy() override;

private:
    float musicFactor_ = 1.0f;  // volMultiplier of the music playing
    ash::Routine FadeOutRoutine(ash::Ref<ash::AudioSource> audioSource, float fadeTime, float soundVolume);
    ash::Routine FadeInRoutine(ash::Ref<ash::AudioSource> audioSource, float fadeTime, float soundVolume);
    void FillEmptyBanks();
};

}  // namespace game
