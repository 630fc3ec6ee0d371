#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/Advertising.h"

namespace game {

class GameManagerScript;
class GameMenuHandler;
class AssetsHolder;

// The rewarded videos of the get-more-coins menu, beside the game manager; enabled only while
// that menu is open. At most `allowedTimesToWatchRewardedAdsInDay` videos a period, each paying
// trunc(country multiplier × videos left) coins.
class RewardedAdsManager : public ash::Component, public ash::RewardedVideoCallbacks {
    ASH_COMPONENT(RewardedAdsManager)

public:
    bool showOnce = false;    // a video was asked for; the button stays locked until a refresh
    bool adFinished = false;  // the outcome of the current video was handled
    ash::Ref<GameManagerScript> GMS;
    ash::Ref<GameMenuHandler> GMH;
    ash::Ref<AssetsHolder> AH;

    void ShowRewardedVideo();
    void SetWatchAdsButtonInteractable(bool onMenuOpen);
    void RewardedVideoAdBonus();

    void onRewardedVideoLoaded(bool isPrecache) override;
    void onRewardedVideoFailedToLoad() override;
    void onRewardedVideoShowFailed() override;
    void onRewardedVideoShown() override;
    void onRewardedVideoFinished(double amount, const std::string& name) override;
    void onRewardedVideoClosed(bool isFinished) override;
    void onRewardedVideoExpired() override;
    void onRewardedVideoClicked() override;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ResultLine(const char* key);
};

}  // namespace game
