// The interstitial card at a level start, through the shipped levels and game manager.
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/ads/AdvertCard.h"
#include "game/audio/SoundManager.h"
#include "tests/support/GameRunFixture.h"

namespace {

class Interstitial : public ashtest::GameRunTest {
protected:
    // Level `level` starts again with the two-minute timer run out.
    bool StartsWithCard(int level) {
        gm->level = level;
        gm->SaveGame("Jason");
        gm->isInterstitialAdsTime = true;
        ash::SceneManager::LoadScene(level);
        Frames(2);
        gm = game::GameManagerScript::instance();
        return game::AdvertCard::Current() != nullptr;
    }
    game::GameManagerScript* gm = nullptr;
};

TEST_F(Interstitial, ShowsFromLevelSixAtMostOncePerTwoMinutesAndNeverAfterNoAds) {
    ASSERT_TRUE(game::StartRun(6, ""));
    Frames(60);  // the facility caches its first card
    gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    EXPECT_FALSE(StartsWithCard(3));
    ASSERT_TRUE(StartsWithCard(6));

    // The card stops game time and silences the music; it cannot be closed for 5 s.
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    ash::AudioSource* music = game::SoundManager::instance()->musicSource.Get();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->volume(), 0.0f);
    Frames(4 * 60);
    ash::EventSystem::PressPath("AdvertInterstitial/Panel/CloseButton");
    Frames(1);
    EXPECT_TRUE(game::AdvertCard::Current());
    Frames(60);
    ash::EventSystem::PressPath("AdvertInterstitial/Panel/CloseButton");
    Frames(1);
    EXPECT_FALSE(game::AdvertCard::Current());
    EXPECT_EQ(ash::Time::timeScale, 1.0f);

    // The next level start within two minutes of play shows none; after two minutes one is due.
    gm->level = 6;
    gm->SaveGame("Jason");
    ash::SceneManager::LoadScene(6);
    Frames(60);
    gm = game::GameManagerScript::instance();
    EXPECT_FALSE(game::AdvertCard::Current());
    EXPECT_FALSE(gm->isInterstitialAdsTime);

    gm->noAds = true;
    EXPECT_FALSE(StartsWithCard(11));
}

}  // namespace
