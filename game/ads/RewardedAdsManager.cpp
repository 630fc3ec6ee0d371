/*
 * Runs the rewarded video from the watch button to the coins. OnEnable registers this object for
 * the facility's callbacks, finds the game manager, menu and text holder by path and refreshes the
 * button. ShowRewardedVideo locks the button and asks for the video; the finished callback pays
 * through RewardedVideoAdBonus, while a close without a finish only shows a message. showOnce
 * guards against a second request and adFinished marks an outcome as handled; the button refresh
 * clears both once another video is available.
 */
#include "game/ads/RewardedAdsManager.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdClock.h"
#include "game/ads/InterstitialAdsManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(RewardedAdsManager)

void RewardedAdsManager::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<RewardedAdsManager>(t).Field("showOnce", &RewardedAdsManager::showOnce).Field("adFinished", &RewardedAdsManager::adFinished);
}

namespace {

// The engine's standard yellow for an available button's caption, and the greyed one.
const ash::Color kAvailable(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);
const ash::Color kUnavailable(0.76f, 0.76f, 0.0f, 1.0f);

template <class T>
T* FindOn(const char* path) {
    ash::GameObject* g = ash::GameObject::Find(path);
    return g ? g->GetComponent<T>() : nullptr;
}

int Payout(const GameManagerScript& gm) {
    // The count includes the video being paid for. At 1.7 with 3 videos left 5.1 is cut to 5
    // coins, then 3.4 to 3 and 1.7 to 1.
    return static_cast<int>(std::trunc(gm.countryAdsCostMultiplier * static_cast<float>(gm.allowedTimesToWatchRewardedAdsInDay)));
}

}  // namespace

void RewardedAdsManager::Start() { ash::Advertising::setRewardedVideoCallbacks(this); }

void RewardedAdsManager::OnEnable() {
    // Registered here too: the watch button can be pressed before this component's first frame.
    ash::Advertising::setRewardedVideoCallbacks(this);
    // Looked up on every enable; any of the three may come back null, so later uses check first.
    GMS = FindOn<GameManagerScript>("GameManager");
    GMH = FindOn<GameMenuHandler>("Canvas/GameMenuHandler");
    AH = FindOn<AssetsHolder>("AssetsHolder");
    SetWatchAdsButtonInteractable(true);
}

void RewardedAdsManager::OnDestroy() {
    // Another instance may have registered since, and its callbacks must stay.
    if (ash::Advertising::rewardedVideoCallbacks() == this) ash::Advertising::setRewardedVideoCallbacks(nullptr);
}

void RewardedAdsManager::ResultLine(const char* key) {
    if (AH && AH->coinsResultText) AH->coinsResultText->text = Txt(key);
}

void RewardedAdsManager::SetWatchAdsButtonInteractable(bool onMenuOpen) {
    GameManagerScript* gm = GMS.Get();
    AssetsHolder* ah = AH.Get();
    if (!gm || !ah) return;
    const bool loaded = ash::Advertising::isLoaded(ash::Advertising::REWARDED_VIDEO);
    ash::Button* button = ah->watchAdsButton.Get();
    ash::GameObject* label = ah->coinsForWatchAdsText ? ah->coinsForWatchAdsText->gameObject() : nullptr;
    ash::Text* caption = nullptr;
    if (button)
        if (ash::Transform* t = button->transform()->Find("Text")) caption = t->gameObject()->GetComponent<ash::Text>();
    if (gm->allowedTimesToWatchRewardedAdsInDay > 0 && loaded) {
        showOnce = false;
        adFinished = false;
        if (button) button->interactable = true;
        if (caption) caption->color = kAvailable;
        if (ah->coinsForWatchAdsText) ah->coinsForWatchAdsText->text = std::to_string(Payout(*gm));
        if (label) label->SetActive(true);
    } else {
        if (button) button->interactable = false;
        if (caption) caption->color = kUnavailable;
        if (label) label->SetActive(false);
        // Only an opening menu writes this line: refreshes after a payout or a load pass false and
        // so leave the last result on screen.
        if (onMenuOpen && gm->allowedTimesToWatchRewardedAdsInDay == 0) ResultLine("UI/NoMoreAdsForToday!");
    }
}

void RewardedAdsManager::ShowRewardedVideo() {
    if (showOnce) return;
    showOnce = true;
    ash::Debug::Log("Start showing Rewarded Video Ad");
    if (AH && AH->watchAdsButton) AH->watchAdsButton->interactable = false;
    ash::Advertising::show(ash::Advertising::REWARDED_VIDEO);
}

void RewardedAdsManager::RewardedVideoAdBonus() {
    GameManagerScript* gm = GMS.Get();
    if (!gm) gm = GameManagerScript::instance();
    if (!gm) return;
    // Taken before the count goes down; the refresh below comes after it, so the button already
    // shows the next payout.
    const int coins = Payout(*gm);
    if (GameMenuHandler* gmh = GMH.Get()) gmh->AddCoins(coins);
    else gm->coins += coins;
    gm->allowedTimesToWatchRewardedAdsInDay -= 1;
    // With no videos left, none need loading ahead.
    if (gm->allowedTimesToWatchRewardedAdsInDay <= 0) SetAutomaticLoading(AdKind::Rewarded, false);
    SetWatchAdsButtonInteractable(false);
    PrefKeys::allowedTimesToWatchRewardedAdsInDay.Set(gm->allowedTimesToWatchRewardedAdsInDay);
    // The time is stored only when the count has just come down to 2. Present-day tick counts lie
    // well below bit 62, so adding the UTC kind by OR leaves the ticks intact and kTicksMask can
    // strip it again.
    if (gm->allowedTimesToWatchRewardedAdsInDay == 2)
        PrefKeys::firstRewardedAdWatchDate.Set(std::to_string(NowTicks() | kUtcKind));
    PrefKeys::Flush();
}

void RewardedAdsManager::onRewardedVideoLoaded(bool isPrecache) {
    (void)isPrecache;
    ash::Debug::Log("Rewarded Video loaded");
    SetWatchAdsButtonInteractable(false);
}

void RewardedAdsManager::onRewardedVideoFailedToLoad() { ash::Debug::Log("Video failed"); }

void RewardedAdsManager::onRewardedVideoShowFailed() {
    ash::Debug::Log("Rewarded show failed");
    ResultLine("UI/Error!");
}

void RewardedAdsManager::onRewardedVideoShown() { ash::Debug::Log("Video shown"); }

void RewardedAdsManager::onRewardedVideoFinished(double amount, const std::string& name) {
    (void)amount;
    (void)name;
    if (adFinished) return;
    adFinished = true;
    ash::Debug::Log("Rewarded Video finished");
    RewardedVideoAdBonus();
}

void RewardedAdsManager::onRewardedVideoClosed(bool isFinished) {
    if (adFinished) return;
    adFinished = true;
    ash::Debug::Log(std::string("Rewarded Video finished:") + (isFinished ? "True" : "False"));
    // A paid video normally stops above at adFinished. The refresh in the bonus may have cleared
    // that flag, though, so isFinished is tested as well before the skipped message is shown.
    if (!isFinished) ResultLine("UI/AdSkipped");
}

void RewardedAdsManager::onRewardedVideoExpired() { ash::Debug::Log("Video expired"); }
void RewardedAdsManager::onRewardedVideoClicked() { ash::Debug::Log("Video clicked"); }

}  // namespace game
