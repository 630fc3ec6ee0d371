// The end of the game as shipped: level 109 writes what a new game keeps and goes on to the closing
// scene; the closing scene drops its menu, posts the score once, reads the crowd-funded total from
// the leaderboard service and starts a new game that keeps the coins and the advert setting.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "game/core/CameraConstantWidth.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/persistence/SaveStore.h"
#include "game/story/CutSceneScript103.h"
#include "game/story/CutSceneScript110.h"
#include "tests/support/GameRunFixture.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace PrefKeys = game::PrefKeys;
using game::CutSceneScript110;

// Signed in: every score report is kept and answered as a success.
class ScoreBoard : public game::GoogleSaveScript::Services {
public:
    // Id and value of each report in order of arrival. The touch-down test reads the size while
    // the menu is still falling, which is how it dates the report to one particular bounce.
    std::vector<std::pair<std::string, int64_t>> scores;
    bool IsAuthenticated() const override { return true; }
    void ReportProgress(const std::string&, double, std::function<void(bool)> done) override {
        if (done) done(true);
    }
    // The score is stored before the answer is given, and the answer comes within the same call,
    // so whatever the callback does already finds the report in the list.
    void ReportScore(const std::string& id, int64_t score, std::function<void(bool)> done) override {
        scores.emplace_back(id, score);
        if (done) done(true);
    }
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
};

// Shared base of the tests on levels 103, 109 and 110. Closing() gives null when there is no
// "CutScene" object or it carries another script, so callers assert on the result before using it.
class FinalLevels : public ashtest::GameRunTest {
protected:
    // Single tests install their own score service or reload the settings from a file they wrote.
    // Both are reached through static calls rather than through the fixture, so they are reset
    // here, ahead of the base class's own clean-up.
    void TearDown() override {
        game::GoogleSaveScript::Reset();
        game::GameSettings::Reload();
        GameRunTest::TearDown();
    }
    CutSceneScript110* Closing() {
        ash::GameObject* g = ash::GameObject::Find("CutScene");
        return g ? g->GetComponent<CutSceneScript110>() : nullptr;
    }
    static int Scene() { return ash::SceneManager::GetActiveScene().buildIndex; }
};

// ---- level 109

struct CarryOverCase {
    const char* name;
    int coins;
    bool alcohol, noAds, jasonHelmet, emilySilencer;
    int score;
    // The coins in hand plus the full price of everything owned. For the second case that is 100 +
    // 150 + 400 + 300 = 950; with nothing owned it stays at the coins, 0.
    int expectedCoins;  // at the shop's prices: alcohol 150, SWAT helmet 400, revolver silencer 300
};

class Level109CarryOver : public FinalLevels, public ::testing::WithParamInterface<CarryOverCase> {};

// The case is written straight into the live manager and survivors, the key sets off the ending,
// and the result is read back from the preferences, since the manager no longer exists once the
// closing scene runs.
TEST_P(Level109CarryOver, TheTakenKeyWritesTheCarryOverRemovesTheManagerAndOpensTheClosingScene) {
    const CarryOverCase& c = GetParam();
    ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/109.json")));
    Frames(2);
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    ash::GameObject* jasonObj = ash::GameObject::Find("Characters/PlayerJason");
    ash::GameObject* emilyObj = ash::GameObject::Find("Characters/PlayerEmily");
    ASSERT_TRUE(gm && jasonObj && emilyObj);
    auto* jason = jasonObj->GetComponent<game::PlayerScript>();
    auto* emily = emilyObj->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(jason && emily);
    // All of these must be in place before Emily gets the key below: from then on the frames
    // stepped by Until may run the carry-over, and a value set later could miss it.
    gm->coins = c.coins;
    gm->isAlcohol = c.alcohol;
    gm->noAds = c.noAds;
    gm->score = c.score;
    // Both outcomes are set explicitly, so the expected coins do not depend on what the level file
    // puts on Jason's head.
    jason->head = c.jasonHelmet ? game::HumanScript::Head::SWATHelmet : game::HumanScript::Head::Nothing;
    emily->haveMagnumSilencer = c.emilySilencer;
    // Emily has the last key in her hand.
    emily->haveKey = true;

    ASSERT_TRUE(Until(15.0f, [] { return Scene() == 110; })) << "the closing scene never opened";
    EXPECT_EQ(PrefKeys::shadersQuantity1.Get(), c.expectedCoins);
    // In the case with nothing bought the total is 0, so the value alone may not tell a written
    // entry from an absent one. Has() proves that the carry-over was really stored.
    EXPECT_TRUE(PrefKeys::shadersQuantity1.Has());
    EXPECT_EQ(PrefKeys::shadersQuantity2.Get(), c.noAds ? 1 : 0);
    EXPECT_EQ(PrefKeys::shadersQuantity3.Get(), c.score);
    Frames(2);
    EXPECT_EQ(game::GameManagerScript::instance(), nullptr) << "the closing scene runs without the game manager";
    EXPECT_TRUE(Closing());
}

INSTANTIATE_TEST_SUITE_P(Cases, Level109CarryOver,
                         ::testing::Values(CarryOverCase{"nothingBought", 0, false, false, false, false, 0, 0},
                                           CarryOverCase{"gearAndAlcohol", 100, true, true, true, true, 4321, 950}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- level 110

TEST_F(FinalLevels, TheMenuTouchesDownFiveTimesAndTheScoreGoesOutOnceAtTheFifth) {
    // The test keeps its own shared pointer to the board so that it can read the reports while the
    // game uses it. It is installed before the scene starts, so no report can go elsewhere.
    auto board = std::make_shared<ScoreBoard>();
    game::GoogleSaveScript::SetServices(board);
    // The entry in which level 109 leaves the final score. The closing scene has no manager to
    // ask, so this 777 is what must turn up in the report.
    PrefKeys::shadersQuantity3.Set(777);
    ASSERT_TRUE(game::StartRun(110, ""));
    Frames(1);
    CutSceneScript110* script = Closing();
    ASSERT_TRUE(script && script->gameOverMenuObj);
    // Everything the scene names is there.
    EXPECT_TRUE(script->car && script->car->transform()->Find("Car2"));
    EXPECT_EQ(script->flares.size(), 4u);
    for (const auto& f : script->flares) EXPECT_TRUE(f);
    EXPECT_TRUE(!script->waypointsT.empty() && script->waypointsT[0] && script->camTargetT && script->camT);
    ASSERT_EQ(script->clips.size(), 3u);
    for (const auto& c : script->clips) EXPECT_TRUE(c);
    EXPECT_TRUE(script->sceneFadeImage && script->toBeContinuedText && script->restartGameMenuObj &&
                script->crowdfundedText && script->scoreText);
    EXPECT_FALSE(script->gameOverMenuObj->activeSelf()) << "the menu is up before the clip has played";
    ASSERT_TRUE(Until(30.0f, [&] { return script->menuDropping(); })) << "the menu never dropped";
    std::vector<size_t> reportsAtTouch;
    int seen = 0;
    // Until serves as a loop over the frames here: its condition notes how many reports exist at
    // each new touch-down and ends the wait when the fall is over. The bounce is looked at before
    // menuDropping(), so a last touch-down that also ends the fall is still counted.
    Until(10.0f, [&] {
        if (script->bounces() > seen) {
            seen = script->bounces();
            reportsAtTouch.push_back(board->scores.size());
        }
        return !script->menuDropping();
    });
    // One entry per touch-down, so this checks two things at once: five entries mean five bounces,
    // and the single 1 at the end means nothing was sent during the first four.
    EXPECT_EQ(reportsAtTouch, (std::vector<size_t>{0, 0, 0, 0, 1}));
    // Two more seconds at 60 frames a second, so that a repeated report after the menu has settled
    // would show up in the count.
    Frames(120);
    ASSERT_EQ(board->scores.size(), 1u);
    EXPECT_EQ(board->scores[0].first, "LB_SCORE");
    EXPECT_EQ(board->scores[0].second, 777);
    EXPECT_TRUE(log.Contains("Score added to LB"));
    auto* rt = script->gameOverMenuObj->GetComponent<ash::RectTransform>();
    ASSERT_TRUE(rt);
    EXPECT_NEAR(rt->anchoredPosition.y, 0.0f, 2.0f) << "the menu came to rest away from its place";
    EXPECT_EQ(game::CurrentOutcome().result, "ended");
}

TEST_F(FinalLevels, ANewGameStartsLevelOneKeepingTheCoinsAndNoAdsAndDeletesTheSave) {
    // The preferences as level 109 leaves them: 250 coins, adverts off, score 900. This lets the
    // closing scene be started directly, without playing the level before it.
    PrefKeys::shadersQuantity1.Set(250);
    PrefKeys::shadersQuantity2.Set(1);
    PrefKeys::shadersQuantity3.Set(900);
    const std::string save = game::SaveStore().FilePath();
    std::filesystem::create_directories(std::filesystem::path(save).parent_path());
    // The text need not be a readable save, as only the file's existence is checked later. The
    // unnamed stream closes at the end of the statement, so the file is on disk before the run
    // starts.
    std::ofstream(save) << "the finished game's record";
    ASSERT_TRUE(game::StartRun(110, ""));
    Frames(2);
    CutSceneScript110* script = Closing();
    ASSERT_TRUE(script && script->restartGameMenuObj);
    // Opened, cancelled and opened again before the confirmation, which shows that cancelling only
    // hides the panel and leaves the scene able to start a new game.
    script->RestartGameButton();
    EXPECT_TRUE(script->restartGameMenuObj->activeSelf());
    script->RestartGameCancelButton();
    EXPECT_FALSE(script->restartGameMenuObj->activeSelf());
    script->RestartGameButton();
    script->RestartMenuOkButton();
    Frames(2);
    // Checked before waiting for level 1, because the flag is short-lived: by the end of the test
    // the new game has removed it together with the carried coins.
    EXPECT_EQ(PrefKeys::gameCompleted.Get(), 1);
    EXPECT_EQ(PrefKeys::isCutSceneShowed.Get(), 0);
    EXPECT_EQ(PrefKeys::levelRun.Get(), 0);
    EXPECT_FALSE(std::filesystem::exists(save)) << "the finished game's save is still there";
    ASSERT_TRUE(Until(5.0f, [] { return Scene() == 1 && game::GameManagerScript::instance(); })) << "level 1 never opened";
    Frames(3);
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    EXPECT_EQ(gm->coins, 250);
    EXPECT_TRUE(gm->noAds);
    // The coins entry is used up once: the new manager holds the 250 and the entry is gone, so a
    // later start cannot add them again.
    EXPECT_FALSE(PrefKeys::shadersQuantity1.Has()) << "the carried-over coins are counted again next time";
    EXPECT_FALSE(PrefKeys::gameCompleted.Has());
}

struct CrowdCase {
    const char* name;
    const char* host;  // host path on the loopback server; null: a refusing port
    const char* text;  // the text shown afterwards; null: the scene's own
    int amount;
};

class CrowdfundedTotal : public FinalLevels, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdfundedTotal, ComesFromTheFirstDigitsOfTheReplyOrLeavesTheTextAsItIs) {
    ashtest::LoopbackServer server;
    std::string host = GetParam().host ? server.Url(GetParam().host) : ashtest::LoopbackServer::RefusingUrl();
    // The settings must be written and reloaded before the scene starts, so that its request goes
    // to this host. The one-second limits keep a failing connection from holding up the test.
    std::ofstream(TempDir() + "/settings.json") << "{\"web\": {\"leaderboardHost\": \"" << host
                                                << "\", \"timeoutSeconds\": 1, \"connectTimeoutSeconds\": 1}}";
    game::GameSettings::Reload();
    ash::InstallWeb();
    ASSERT_TRUE(game::StartRun(110, ""));
    CutSceneScript110* script = Closing();
    ASSERT_TRUE(script && script->crowdfundedText);
    // Taken before any further frames are stepped, as the reference for the cases in which the
    // reply must leave the text alone.
    const std::string before = script->crowdfundedText->text;
    Frames(3);
    // The three frames above give the scene time to send its request. Without them the count of
    // active requests could still be 0 and this wait would end before anything was asked.
    ashtest::StepUntil([] { return ash::WebService::current()->active() == 0; }, [&] { Frames(1); });
    Frames(2);
    EXPECT_EQ(script->crowdfundedText->text, GetParam().text ? std::string(GetParam().text) : before);
    EXPECT_EQ(script->crowdfundedAmount, GetParam().amount);
}

INSTANTIATE_TEST_SUITE_P(Replies, CrowdfundedTotal,
                         ::testing::Values(CrowdCase{"nameSeparatorNumber", "/named", "Raised by players: 1234", 1234},
                                           CrowdCase{"noDigits", "/nodigits", nullptr, 0},
                                           CrowdCase{"emptyReply", "/empty", nullptr, 0},
                                           CrowdCase{"refused", nullptr, nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrowdfundedReply, TakesTheFirstRunOfDigits) {
    struct Case {
        const char* reply;
        bool found;
        int amount;
    };
    // "12 of 34" gives 12, as reading stops at the first non-digit. "0" counts as found, which is
    // why success is returned apart from the amount. 99999999999 is beyond a 32-bit int
    // (2147483647) and is refused rather than wrapped or cut short.
    for (const Case& c : {Case{"name|x|1234", true, 1234}, Case{"12 of 34", true, 12}, Case{"0", true, 0},
                          Case{"nobody|x|", false, 0}, Case{"", false, 0}, Case{"x|99999999999", false, 0}}) {
        int amount = 0;
        EXPECT_EQ(CutSceneScript110::ParseCrowdfunded(c.reply, amount), c.found) << c.reply;
        if (c.found) EXPECT_EQ(amount, c.amount) << c.reply;
    }
}

struct ScreenCase {
    const char* name;
    int width, height;
    float widthOrHeight, match;
};

class ClosingScreen : public FinalLevels, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ClosingScreen, ATallScreenKeepsTheSceneSettingsAWideOneKeepsTheHeight) {
    const int w0 = ash::Camera::targetWidth(), h0 = ash::Camera::targetHeight();
    // Set before the run starts, so the scene already meets this screen shape when it sets up its
    // camera and canvas.
    ash::Camera::SetTargetSize(GetParam().width, GetParam().height);
    ASSERT_TRUE(game::StartRun(110, ""));
    Frames(2);
    ash::Camera* cam = ash::Camera::main();
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    ASSERT_TRUE(cam && canvas);
    auto* ccw = cam->GetComponent<game::CameraConstantWidth>();
    auto* scaler = canvas->GetComponent<ash::CanvasScaler>();
    ASSERT_TRUE(ccw && scaler);
    EXPECT_FLOAT_EQ(ccw->WidthOrHeight, GetParam().widthOrHeight);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, GetParam().match);
    ash::Camera::SetTargetSize(w0, h0);
}

// Width over height is about 0.56 for the portrait screen, 0.46 for the tall phone and 1 for the
// square. The first two share one result, so the switch lies somewhere between 0.56 and 1; these
// cases do not pin it down further.
INSTANTIATE_TEST_SUITE_P(Shapes, ClosingScreen,
                         ::testing::Values(ScreenCase{"portrait", 540, 960, 0.0f, 0.5f}, ScreenCase{"tallPhone", 540, 1170, 0.0f, 0.5f},
                                           ScreenCase{"square", 960, 960, 1.0f, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Level 103: the talk plays on the first arrival, then the help panel holds the game even with
// hints switched off; a restart has neither.
TEST_F(FinalLevels, Level103TalksThenShowsItsHelpWhateverTheHintsSettingAndARestartSkipsBoth) {
    // A first arrival, but with hints off. On level 13 that setting suppresses the help panel;
    // here the panel must come all the same.
    PrefKeys::isCutSceneShowed.Set(0);
    PrefKeys::isHelpOff.Set(1);
    ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/103.json")));
    Frames(1);
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm && ash::GameObject::Find("CutScene"));
    EXPECT_TRUE(Until(3.0f, [] { return ash::GameObject::Find("Canvas/DialogMenu") != nullptr; })) << "no talk";
    EXPECT_TRUE(gm->disableInput);
    // The talk is left to run without being skipped, hence the long limit. The panel may exist
    // while still hidden, so being active is tested as well as being found.
    ASSERT_TRUE(Until(45.0f, [] {
        ash::GameObject* h = ash::GameObject::Find("Canvas/HelpMenu");
        return h && h->activeInHierarchy();
    })) << "the help panel never came";
    // Only the time scale holds the game at this point: the talk has already given the input back,
    // as the check on disableInput below shows.
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_FALSE(ash::GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(gm->disableInput);
    ash::GameObject::Find("CutScene")->GetComponent<game::CutSceneScript103>()->CloseHelpButton();
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(ash::GameObject::Find("CutScene"));
    EXPECT_FALSE(ash::GameObject::Find("Canvas/HelpMenu"));

    // The restart: the flag stays set.
    ASSERT_TRUE(game::StartRun(-1, ash::ContentPath("levels/103.json")));
    Frames(3);
    EXPECT_FALSE(ash::GameObject::Find("CutScene"));
    EXPECT_FALSE(ash::GameObject::Find("Canvas/HelpMenu"));
    EXPECT_FALSE(ash::GameObject::Find("Canvas/DialogMenu"));
}

}  // namespace
