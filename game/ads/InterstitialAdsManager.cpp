#include "game/ads/InterstitialAdsManager.h"

#include "engine/core/Reflect.h"

namespace game {

ASH_DEFINE_COMPONENT(InterstitialAdsManager)

void InterstitialAdsManager::Reflect(ash::TypeInfo& t) { (void)t; }

namespace {
bool autoLoad[2] = {true, true};
}

void SetAutomaticLoading(AdKind kind, bool on) { autoLoad[static_cast<int>(kind)] = on; }
bool AutomaticLoading(AdKind kind) { return autoLoad[static_cast<int>(kind)]; }

}  // namespace game
