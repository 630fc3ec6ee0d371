#pragma once

#include <string>
#include <string_view>

// Every key the game keeps in the preference store (ash::PlayerPrefs), with its type and its
// default, in one place. Int keys used as flags hold 0 or 1. Read and write them only through
// these definitions so a key's spelling and default cannot drift between callers.
namespace game::PrefKeys {

struct IntKey {
    std::string_view name;
    int defaultValue = 0;

    int Get() const;
    void Set(int value) const;
    bool Has() const;
    void Delete() const;
};

struct FloatKey {
    std::string_view name;
    float defaultValue = 0.0f;

    float Get() const;
    void Set(float value) const;
    bool Has() const;
    void Delete() const;
};

struct StringKey {
    std::string_view name;
    std::string_view defaultValue;

    std::string Get() const;
    void Set(const std::string& value) const;
    bool Has() const;
    void Delete() const;
};

// Settings (written when the settings menu closes).
inline constexpr FloatKey soundVol{"soundVol", 0.5f};  // master effects volume 0..1
inline constexpr FloatKey musicVol{"musicVol", 1.0f};  // master music volume 0..1
inline constexpr IntKey isLeftHanded{"isLeftHanded", 0};
inline constexpr IntKey isLowPerformance{"isLowPerformance", 0};
inline constexpr IntKey isTurnOffNoiseBar{"isTurnOffNoiseBar", 0};
inline constexpr IntKey isHelpOff{"isHelpOff", 0};  // story levels skip their help dialogs

// Desktop settings of our own, beside the ones above. Their names carry the "desktop." prefix so
// they can never meet a key of the settings above. Written and flushed with them when the settings
// menu closes (the fullscreen switch also at once, as the window changes at once).
inline constexpr IntKey desktopFullscreen{"desktop.fullscreen", 0};         // 1: the window fills the screen
inline constexpr FloatKey desktopMasterVolume{"desktop.masterVolume", 1.0f};  // scales every sound, 0..1
inline constexpr IntKey desktopPauseOnFocusLoss{"desktop.pauseOnFocusLoss", 1};  // 1: the pause menu opens when the window loses focus
inline constexpr IntKey desktopLargeText{"desktop.largeText", 0};           // 1: interface texts drawn 1.5 times larger
inline constexpr IntKey onlineFeatures{"desktop.onlineFeatures", 1};  // 0: no request leaves the machine
// The interface language ("English" ... "German"); kept by the localization.
inline constexpr StringKey language{"language", "English"};

// The current level's attempts.
inline constexpr IntKey isCutSceneShowed{"isCutSceneShowed", 0};  // the opening sequence was shown
inline constexpr IntKey levelRun{"levelRun", 0};                  // starts of this level; 0 = first attempt

// Coins dropped by the character at `index` of the level's character list: key "rnd<index>".
std::string RndName(int index);
int GetRnd(int index);
void SetRnd(int index, int coins);

// Rewarded adverts.
inline constexpr IntKey allowedTimesToWatchRewardedAdsInDay{"allowedTimesToWatchRewardedAdsInDay", 0};
// 100-ns ticks since 1 January 0001 with the date-time kind bits, as a decimal integer; absent until set.
inline constexpr StringKey firstRewardedAdWatchDate{"firstRewardedAdWatchDate", ""};

// Carried across the end of the game.
inline constexpr IntKey gameCompleted{"gameCompleted", 0};        // absent unless a finished game restarts
inline constexpr IntKey shadersQuantity1{"shadersQuantity1", 0};  // coins carried into the new game
inline constexpr IntKey shadersQuantity2{"shadersQuantity2", 0};  // 1: "NoAds" carried over
inline constexpr IntKey shadersQuantity3{"shadersQuantity3", 0};  // score of the finished game

// Carried from level 40 to level 41.
inline constexpr IntKey shadersQuality{"shadersQuality", 0};    // Bill's revolver ammunition
inline constexpr IntKey shadersQuality2{"shadersQuality2", 0};  // 1: Bill's revolver silencer

// Writes the store to disk now (the points where the game flushes explicitly).
bool Flush();

}  // namespace game::PrefKeys
