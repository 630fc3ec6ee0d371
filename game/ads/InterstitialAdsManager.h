#pragma once

#include "engine/core/Component.h"

namespace game {

// The interstitial advert beside the game manager. No advertising SDK answers yet, so no advert is
// ever loaded and showing one does nothing.
class InterstitialAdsManager : public ash::Component {
    ASH_COMPONENT(InterstitialAdsManager)

public:
    virtual void ShowInterstitialAd() {}
};

// The advertising SDK's switch for automatic loading of one kind of advert.
enum class AdKind { Interstitial, Rewarded };
void SetAutomaticLoading(AdKind kind, bool on);
bool AutomaticLoading(AdKind kind);

}  // namespace game
