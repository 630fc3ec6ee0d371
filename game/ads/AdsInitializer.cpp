/*
 * Starts the advertising facility, passing on consent and the test switch. The options are set
 * first and initialize comes last, with the kinds of advert this player may get.
 */
#include "game/ads/AdsInitializer.h"

#include "engine/core/Reflect.h"
#include "engine/services/Advertising.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"

namespace game {

ASH_DEFINE_COMPONENT(AdsInitializer)

void AdsInitializer::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<AdsInitializer>(t).Field("consentValue", &AdsInitializer::consentValue).Field("testMode", &AdsInitializer::testMode);
}

void AdsInitializer::Start() {
    // Only the surviving game manager's copy starts the facility, once.
    GameManagerScript* gm = GameManagerScript::instance();
    if (!gm || gm->gameObject() != gameObject() || ash::Advertising::isInitialized()) return;
    ash::Advertising::setTesting(testMode);
    ash::Advertising::muteVideosIfCallsMuted(true);
    ash::Advertising::disableLocationPermissionCheck();
    ash::Advertising::disableWriteExternalStoragePermissionCheck();
    // With noAds set only rewarded videos are asked for; otherwise the two kinds are combined as
    // bit flags, since | binds tighter than ?:.
    const int kinds = gm->noAds ? ash::Advertising::REWARDED_VIDEO : ash::Advertising::INTERSTITIAL | ash::Advertising::REWARDED_VIDEO;
    ash::Advertising::initialize(GameSettings::Text("ads", "applicationKey"), kinds, consentValue);
}

}  // namespace game
