// Country detection against a loopback server, and the get-more-coins menu with its rewarded
// videos and social-page reward, played through the shipped level, canvas and game manager.
#include <fstream>

#include "engine/core/Time.h"
#include "engine/services/Advertising.h"
#include "engine/web/WebRequest.h"
#include "game/ads/AdClock.h"
#include "game/ads/AdvertCard.h"
#include "game/core/GameSettings.h"
#include "game/persistence/PrefKeys.h"
#include "tests/game/ui/MenuFixture.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace PrefKeys = game::PrefKeys;

// A multiplier of 1.0 marks a case in which no country is accepted, and the test derives the
// expected number of log lines from it. A country whose real multiplier is 1.0 would therefore not
// fit this table as it stands.
struct CountryCase {
    const char* name;
    const char* path;  // host path on the loopback server; null: a refusing port
    float multiplier;
};

class CountryDetection : public ashtest::GameRunTest, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(CountryDetection, SetsTheRewardMultiplierWithOneLogLineOnFailure) {
    ashtest::LoopbackServer server;
    std::string host = GetParam().path ? server.Url(GetParam().path) : ashtest::LoopbackServer::RefusingUrl();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the settings are read again. Reloading has to come before the run starts, or the
    // lookup would go to the host configured earlier.
    std::ofstream(TempDir() + "/settings.json") << "{\"web\": {\"countryLookupHost\": \"" << host
                                                << "\", \"timeoutSeconds\": 1, \"connectTimeoutSeconds\": 1}}";
    game::GameSettings::Reload();
    ash::InstallWeb();
    ASSERT_TRUE(game::StartRun(3, ""));
    // Gives the level time to send its lookup. Without these frames the count of active requests
    // could still be zero, and the wait below would end before it began.
    Frames(3);
    // Frames step while the answer is awaited; the never-ending reply is cut at the 1 s time-out.
    ashtest::StepUntil([] { return ash::WebService::current()->active() == 0; }, [&] { Frames(1); });
    // The request leaves the active count first; these frames let the answer reach the game
    // manager.
    Frames(2);
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    EXPECT_FLOAT_EQ(gm->countryAdsCostMultiplier, GetParam().multiplier);
    int lines = 0;
    // Searching backwards from position 0 can match only at the start, so this counts the lines
    // that begin with the words.
    for (const auto& l : log.lines()) lines += l.rfind("Player Location", 0) == 0;
    EXPECT_EQ(lines, GetParam().multiplier == 1.0f ? 1 : 0);
    game::GameSettings::Reload();
}

INSTANTIATE_TEST_SUITE_P(Replies, CountryDetection,
                         ::testing::Values(CountryCase{"unitedKingdom", "/uk", 2.4f}, CountryCase{"finland", "/fi", 1.7f},
                                           CountryCase{"lowerCase", "/lower", 1.0f}, CountryCase{"emptyBody", "/empty", 1.0f},
                                           CountryCase{"malformed", "/malformed", 1.0f}, CountryCase{"fiveMiB", "/huge", 1.0f},
                                           CountryCase{"neverEnds", "/endless", 1.0f}, CountryCase{"redirectLoop", "/loop", 1.0f},
                                           CountryCase{"refused", nullptr, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Plays the coin menu on a clock the test moves by hand: the game reads `now` through a callback,
// so a day's limit is tested by adding hours instead of waiting.
class GetMoreCoins : public menutest::MenuRun {
protected:
    void SetUp() override {
        // Installed before the run starts, so that start-up already reads this clock. The callback
        // holds a pointer to the fixture, which is why TearDown takes it out again.
        game::SetClockForTests([this] { return now; });
        MenuRun::SetUp();
        Frames(60);  // the facility caches its first video (0.5 s)
    }
    void TearDown() override {
        game::SetClockForTests(nullptr);
        MenuRun::TearDown();
    }
    void OpenMenu() {
        Press("Canvas/ShopMenuButton");
        menu->GetMoreButton(true);
        Frames(2);
    }
    // Watches the video on screen to its end (15 s) and closes it.
    void Watch() {
        ASSERT_TRUE(game::AdvertCard::Current());
        // With 15 s at 60 frames a second this is 902 frames; the two extra ones carry the video
        // safely past its end.
        Frames(static_cast<int>(game::AdvertCard::kRewardedSeconds * 60) + 2);
        Press("AdvertRewarded/Panel/CloseButton");
        Frames(40);  // the next video is cached
    }
    // Counted in ticks, kTicksPerHour to the hour. It stands still unless a test adds to it,
    // however many frames are stepped.
    int64_t now = 638700000000000000LL;
};

TEST_F(GetMoreCoins, ThreeVideosPayThreeTwoAndOneThenNoneUntilTwentyThreeHoursLater) {
    const int start = gm->coins;
    OpenMenu();
    EXPECT_EQ(TextAt("Canvas/ShopMenu/BuyMoneyMenu/CoinsResultText"), "No internet connection. Try again later.");
    EXPECT_FALSE(Shown("Canvas/ShopMenu/BuyMoneyMenu/CoinsForFBLike"));
    for (int paid : {3, 2, 1}) {
        // The button has to be usable again on each pass, which needs the next video to be cached;
        // Watch leaves time for that.
        ASSERT_TRUE(ah->watchAdsButton->interactable) << paid;
        EXPECT_EQ(TextAt("Canvas/ShopMenu/BuyMoneyMenu/WatchAdsButton/TextCoinsForWatchAds"), std::to_string(paid));
        const int before = gm->coins;
        Press("Canvas/ShopMenu/BuyMoneyMenu/WatchAdsButton");
        Watch();
        EXPECT_EQ(gm->coins, before + paid);
        EXPECT_EQ(gm->SaveGameFile()->coins, gm->coins);  // saved at once
        EXPECT_EQ(TextAt("Canvas/ShopMenu/BuyMoneyMenu/CoinsResultText"), "You received " + std::to_string(paid) + " coins!");
    }
    EXPECT_EQ(gm->coins, start + 6);
    EXPECT_FALSE(ah->watchAdsButton->interactable);
    // Emptied first, so that the line looked for below can come only from closing the menu.
    log.Clear();
    Press("Canvas/ShopMenu/BuyMoneyMenu/CloseButton");
    EXPECT_TRUE(log.Contains("not signed in"));
    // Opening says so at once (offline, the probe's "no connection" follows a frame later).
    Press("Canvas/ShopMenuButton");
    menu->GetMoreButton(true);
    EXPECT_FALSE(ah->watchAdsButton->interactable);
    EXPECT_EQ(TextAt("Canvas/ShopMenu/BuyMoneyMenu/CoinsResultText"), "No more ads for today!");

    // 22 hours on the allowance stays spent; 23 h and a minute after the first video it is back.
    now += 22 * game::kTicksPerHour;
    // The allowance is looked at after a restart, which shows that both the spent count and its
    // time were saved.
    RestartProgram();
    EXPECT_EQ(gm->allowedTimesToWatchRewardedAdsInDay, 0);
    // Adds an hour and a sixtieth of one to the 22, which makes 23 h 1 min. The clock did not move
    // during the videos, so the first and the last of them count from the same moment.
    now += game::kTicksPerHour + game::kTicksPerHour / 60;
    RestartProgram();
    EXPECT_EQ(gm->allowedTimesToWatchRewardedAdsInDay, 3);
}

TEST_F(GetMoreCoins, AVideoClosedEarlyPaysNothing) {
    OpenMenu();
    const int before = gm->coins;
    Press("Canvas/ShopMenu/BuyMoneyMenu/WatchAdsButton");
    ASSERT_TRUE(game::AdvertCard::Current());
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    // Seven of the video's 15 seconds. Game time is stopped while the card is up, so the card
    // cannot depend on scaled time for its length.
    Frames(7 * 60);
    Press("AdvertRewarded/Panel/CloseButton");
    EXPECT_FALSE(game::AdvertCard::Current());
    EXPECT_EQ(gm->coins, before);
    EXPECT_EQ(TextAt("Canvas/ShopMenu/BuyMoneyMenu/CoinsResultText"), "Ad skipped: no reward.");
    // Closing early costs nothing either: the day's three videos are all still there.
    EXPECT_EQ(gm->allowedTimesToWatchRewardedAdsInDay, 3);
}

TEST_F(GetMoreCoins, TheSocialPageRewardIsGivenOnce) {
    ashtest::LoopbackServer server;
    // Points the connectivity probe at the loopback server. Without an answer from it the menu
    // counts as offline and keeps the social button hidden, as the first test shows.
    std::ofstream(TempDir() + "/settings.json") << "{\"web\": {\"connectivityProbe\": \"" << server.Url("/uk/json") << "\"}}";
    game::GameSettings::Reload();
    ash::InstallWeb();
    OpenMenu();
    // Waits for the probe's answer; the frame after it lets the menu show the button.
    ashtest::StepUntil([] { return ash::WebService::current()->active() == 0; }, [&] { Frames(1); });
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/ShopMenu/BuyMoneyMenu/CoinsForFBLike"));
    const int before = gm->coins;
    Press("Canvas/ShopMenu/BuyMoneyMenu/CoinsForFBLike");
    Until(0.01f, [] { return false; });  // the reward comes two real seconds later
    // The limit of 200 frames is a little over 3 s, more than the reward needs, so a reward that
    // never comes fails the check below instead of hanging the test.
    for (int f = 0; f < 200 && gm->coins == before; ++f) Frames(1);
    EXPECT_EQ(gm->coins, before + 10);
    EXPECT_EQ(ash::Time::timeScale, 0.0f);  // the shop is still open
    EXPECT_TRUE(gm->SaveGameFile()->FBLiked);
    Press("Canvas/ShopMenu/BuyMoneyMenu/CloseButton");
    RestartProgram();
    ash::InstallWeb();
    OpenMenu();
    // The probe is answered again after the restart, so a hidden button now points to the saved
    // reward and not to a lost connection.
    ashtest::StepUntil([] { return ash::WebService::current()->active() == 0; }, [&] { Frames(1); });
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/ShopMenu/BuyMoneyMenu/CoinsForFBLike"));
    game::GameSettings::Reload();
}

}  // namespace
