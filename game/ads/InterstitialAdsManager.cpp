/*
 * Shows an interstitial if one is loaded and does nothing otherwise, and switches automatic
 * loading per kind by mapping AdKind to the facility's own constants.
 */
#include "game/ads/InterstitialAdsManager.h"

#include "engine/core/Reflect.h"
#include "engine/services/Advertising.h"

namespace game {

ASH_DEFINE_COMPONENT(InterstitialAdsManager)

void InterstitialAdsManager::Reflect(ash::TypeInfo& t) { (void)t; }

void InterstitialAdsManager::ShowInterstitialAd() {
    if (ash::Advertising::isLoaded(ash::Advertising::INTERSTITIAL)) ash::Advertising::show(ash::Advertising::INTERSTITIAL);
}

namespace {
// Any kind other than Interstitial maps to the rewarded video.
int TypeOf(AdKind kind) { return kind == AdKind::Interstitial ? ash::Advertising::INTERSTITIAL : ash::Advertising::REWARDED_VIDEO; }
}  // namespace

void SetAutomaticLoading(AdKind kind, bool on) { ash::Advertising::setAutoCache(TypeOf(kind), on); }
bool AutomaticLoading(AdKind kind) { return ash::Advertising::autoCache(TypeOf(kind)); }

}  // namespace game
