#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/Advertising.h"

namespace game {

// The adverts the local advertising facility shows: full-screen cards of our own about the
// maker's two other games. An interstitial can be closed after 5 s; a rewarded "video" runs 15 s
// with a countdown and pays only when it has run to its end. While a card is up game time stands
// still and the music is silent; both come back as they were when it closes.
class AdvertCard : public ash::Component {
    ASH_COMPONENT(AdvertCard)

public:
    static constexpr float kInterstitialCloseAfter = 5.0f;  // real seconds before the close button works
    static constexpr float kRewardedSeconds = 15.0f;         // real seconds a rewarded video runs
    static constexpr const char* kInterstitialPrefab = "AdvertInterstitial";
    static constexpr const char* kRewardedPrefab = "AdvertRewarded";

    // Makes these cards the facility's adverts.
    static void Install();
    // The card on screen, or null.
    static AdvertCard* Current();

    bool rewarded = false;  // content: which card the prefab is
    float elapsed = 0.0f;   // real seconds on screen

    void CloseButton();
    void QuillmarkButton();
    void PebbletonButton();

    void Update() override;
    void OnDestroy() override;

private:
    static bool Present(int adType, bool testing, std::shared_ptr<ash::AdShowing> showing);
    void Refresh();
    void Finish();

    std::shared_ptr<ash::AdShowing> showing_;
    bool completed_ = false;
    bool finished_ = false;
    float timeScaleBefore_ = 1.0f;
    float musicBefore_ = -1.0f;  // the music's volume before the card; < 0 not taken yet
};

}  // namespace game
