// The get-more-coins menu of the menu handler: a rewarded video (three a period) and, once ever,
// coins for visiting the maker's social page. Coins earned here are written to the save file at
// once; closing the menu with more coins than it opened with also sends the save to the cloud.
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/web/WebRequest.h"
#include "game/ads/RewardedAdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/ui/MenuParts.h"
#include "game/ui/OnlineFeatures.h"

namespace game {

using namespace menu;

namespace {

constexpr int kSocialPageCoins = 10;
// The social-page reward waits two real seconds (0.002 s of game time at a time scale of 0.001),
// the time the browser takes to come up.
constexpr float kSlowTimeScale = 0.001f;
constexpr float kSocialPageWait = 0.002f;

RewardedAdsManager* Rewarded() {
    ash::GameObject* g = ash::GameObject::Find("GameManager");
    return g ? g->GetComponent<RewardedAdsManager>() : nullptr;
}

const char* PersonageName(const PlayerScript* ps) {
    if (!ps) return "Jason";
    return ps->personage == PlayerScript::Personage::Emily ? "Emily" : ps->personage == PlayerScript::Personage::Bill ? "Bill" : "Jason";
}

// The coins and the social-page flag into the save record, made first when there is none.
void StoreCoins(GameManagerScript& gm) {
    std::optional<SaveClass> save = gm.SaveGameFile();
    if (!save) {
        gm.SaveGame(PersonageName(gm.ControlledPlayer()));
        save = gm.SaveGameFile();
    }
    if (!save) {
        ash::Debug::Log("AddCoins: no save record can be written; the coins are kept for this run only");
        return;
    }
    save->coins = gm.coins;
    save->FBLiked = gm.FBLiked;
    gm.SaveGameWithSaveClass(*save);
}

ash::Routine SocialPageRewardRoutine(ash::Ref<GameMenuHandler> menu) {
    ash::Time::timeScale = kSlowTimeScale;
    co_await ash::WaitForSeconds{kSocialPageWait};
    if (!menu) co_return;
    menu->AddCoins(kSocialPageCoins);
    // The shop is normally still open and keeps the game stopped; a player who left it plays on.
    GameManagerScript* gm = GameManagerScript::instance();
    AssetsHolder* ah = gm ? gm->AH.Get() : nullptr;
    ash::Time::timeScale = ah && Shown(ah->shopMenuObj.Get()) ? 0.0f : 1.0f;
}

}  // namespace

void GameMenuHandler::GetMoreButton(bool disableBuyButtons) {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (!ah || !gm) return;
    if (disableBuyButtons) {
        buyButtonsInShop.clear();
        if (ash::GameObject* shop = ah->shopMenuObj.Get())
            for (ash::Button* b : shop->GetComponentsInChildren<ash::Button>()) buyButtonsInShop.emplace_back(b);
        SetBuyButtonsStatus(false);
    } else {
        Show(ah->notEnoughCoinsMenu.Get(), false);
    }
    buyMoneyMenuStartCoins = gm->coins;
    if (ah->coinsResultText) ah->coinsResultText->text.clear();
    if (RewardedAdsManager* r = Rewarded()) r->SetEnabled(true);
    Show(ah->coinsForFBLikeObj.Get(), false);
    StartCoroutine(CheckInternetConnection());
    Show(ah->buyMoneyMenuObj.Get(), true);
}

ash::Routine GameMenuHandler::CheckInternetConnection() {
    ash::WebRequestOptions options = OnlineFeatures::RequestOptions();
    options.timeoutSeconds = static_cast<float>(GameSettings::Number("web", "probeTimeoutSeconds", 2.0));
    auto request = ash::WebRequest::Get(GameSettings::Text("web", "connectivityProbe"), options);
    co_await request->Send();
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (!ah || !gm) co_return;
    if (request->text().empty()) {
        if (ah->coinsResultText) ah->coinsResultText->text = Txt("UI/NoInternet");
    } else if (!gm->FBLiked) {
        Show(ah->coinsForFBLikeObj.Get(), true);
    }
}

void GameMenuHandler::ShowRewardedVideoButton() {
    if (RewardedAdsManager* r = Rewarded()) r->ShowRewardedVideo();
}

void GameMenuHandler::FacebookButton() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (!gm || gm->FBLiked) return;
    ash::Application::OpenURL(GameSettings::Text("links", "socialPage"));
    if (ah) Show(ah->coinsForFBLikeObj.Get(), false);
    gm->FBLiked = true;
    StartCoroutine(SocialPageRewardRoutine(ash::Ref<GameMenuHandler>(this)));
}

void GameMenuHandler::AddCoins(int _coins) {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (!gm) return;
    gm->coins += _coins;
    StoreCoins(*gm);
    if (ah) {
        if (ah->coinsText) ah->coinsText->text = std::to_string(gm->coins);
        if (ah->shopMenuCoinsText) ah->shopMenuCoinsText->text = std::to_string(gm->coins);
        if (ah->coinsResultText) ah->coinsResultText->text = Txt("UI/YouReceivedCoins", _coins);
    }
    SoundManager* sm = SoundManager::instance();
    if (sm && sm->miscSounds.size() > 3) sm->PlaySingle(1.0f, sm->miscSounds[3]);
}

void GameMenuHandler::BuyMoneyMenuCloseButton() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (ah) Show(ah->buyMoneyMenuObj.Get(), false);
    SetBuyButtonsStatus(true);
    SetAvailability();
    if (gm && gm->coins > buyMoneyMenuStartCoins) {
        StoreCoins(*gm);
        gm->WriteSaveToGoogle();
    }
    if (RewardedAdsManager* r = Rewarded()) r->SetEnabled(false);
}

void GameMenuHandler::OnlineFeaturesToggle() {
    AssetsHolder* ah = Assets();
    ash::GameObject* row = ah ? Child(ah->mainMenuObj.Get(), "More/OnlineFeatures/Toggle") : nullptr;
    if (auto* t = Part<ash::Toggle>(row)) OnlineFeatures::Set(t->isOn());
}

}  // namespace game
