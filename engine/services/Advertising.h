#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Subsystem.h"

namespace ash {

// The notifications of rewarded videos, in the order a watched video gives them: loaded, shown,
// finished, closed(true). A video closed early gives closed(false) and no finished.
class RewardedVideoCallbacks {
public:
    virtual ~RewardedVideoCallbacks() = default;
    virtual void onRewardedVideoLoaded(bool isPrecache) = 0;
    virtual void onRewardedVideoFailedToLoad() = 0;
    virtual void onRewardedVideoShowFailed() = 0;
    virtual void onRewardedVideoShown() = 0;
    virtual void onRewardedVideoFinished(double amount, const std::string& name) = 0;
    virtual void onRewardedVideoClosed(bool isFinished) = 0;
    virtual void onRewardedVideoExpired() = 0;
    virtual void onRewardedVideoClicked() = 0;
};

// One advert on screen, as its presenter reports back. Each report counts once; a rewarded
// video's Completed comes before its Closed.
class AdShowing {
public:
    virtual ~AdShowing() = default;
    virtual void Completed() = 0;  // watched to the end (rewarded video)
    virtual void Closed() = 0;     // the card is gone
    virtual void Failed() = 0;     // it could not be shown after all
};

// A local advertising facility with the operations of a phone's advertising SDK. It serves no
// network: adverts are cards the game draws (its presenter), "loaded" after a short caching time
// while automatic caching of their kind is on. State is process-wide, as an SDK's is; installing
// the facility starts it afresh (a new run of the program).
class Advertising {
public:
    static constexpr int NONE = 0;
    static constexpr int INTERSTITIAL = 3;
    static constexpr int REWARDED_VIDEO = 128;
    // Real seconds a card takes to be ready after caching starts.
    static constexpr float kCacheSeconds = 0.5f;

    // Draws an advert of `adType`; returns false when it cannot. Reports through `showing`.
    using Presenter = std::function<bool(int adType, bool testing, std::shared_ptr<AdShowing> showing)>;

    static void setTesting(bool on);
    static bool testing();
    static void muteVideosIfCallsMuted(bool on);
    static void disableLocationPermissionCheck();
    static void disableWriteExternalStoragePermissionCheck();
    // `appKey` must be 48 hexadecimal characters; a bad key leaves the facility uninitialised, with
    // a log line.
    static void initialize(const std::string& appKey, int adTypes, bool consent);
    static bool isInitialized();
    static bool consent();
    static bool isLoaded(int adType);
    // Shows a loaded advert of the kind; false (for a rewarded video with the show-failed
    // notification) when none is loaded or it cannot be drawn.
    static bool show(int adType);
    static bool isShowing();
    static void setAutoCache(int adTypes, bool on);
    static bool autoCache(int adType);
    static void setRewardedVideoCallbacks(RewardedVideoCallbacks* callbacks);
    static RewardedVideoCallbacks* rewardedVideoCallbacks();
    static void SetPresenter(Presenter presenter);

    // Forgets everything (a new run of the program).
    static void Reset();
    // Moves caching on by `realSeconds`.
    static void Tick(float realSeconds);
};

// Ticks the facility once a frame in real time. Installing it resets the facility.
class AdvertisingService final : public Subsystem {
public:
    void EndFrame() override;
};
void InstallAdvertising();

}  // namespace ash
