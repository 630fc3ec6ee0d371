#pragma once

#include "engine/core/Component.h"

namespace game {

// The interstitial advert beside the game manager: shown at a level start when the advertising
// facility has one loaded (a card about the maker's two other games).
class InterstitialAdsManager : public ash::Component {
    ASH_COMPONENT(InterstitialAdsManager)

public:
    virtual void ShowInterstitialAd();
};

// The advertising facility's switch for automatic loading of one kind of advert.
enum class AdKind { Interstitial, Rewarded };
void SetAutomaticLoading(AdKind kind, bool on);
bool AutomaticLoading(AdKind kind);

}  // namespace game
