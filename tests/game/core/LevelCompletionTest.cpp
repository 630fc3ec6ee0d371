/*
 * Plays the end of a level on scenes built from specs: karma counting, going on to the next level,
 * losing and restarting, two survivors leaving in turn, and a coin pile paying out. Each test
 * stores a save and defines its levels before Load, because the scene is built and the manager's
 * scene-loaded handler runs inside that call. Menus are then hung under the loaded Canvas and
 * entered in the assets holder. The manager or its menu handler is called directly, and the
 * results are read from the scene, the manager, the store and the preferences.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/humans/NPCScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/Localization.h"
#include "tests/game/core/GameManagerTestSupport.h"

namespace gmtest {
namespace {

using game::GameManagerScript;
using game::PlayerScript;
namespace PrefKeys = game::PrefKeys;

game::AssetsHolder* GameManagerTest_AH() { return GameManagerScript::instance()->AH.Get(); }

// A menu of the level canvas with a text line, registered with the assets holder.
ash::GameObject* CanvasMenu(const char* name, ash::Ref<ash::GameObject> game::AssetsHolder::*slot, const char* line = "Text") {
    // The canvas is looked up by name, so a level has to be loaded first. The menu starts
    // inactive, which lets a test take activeSelf as the sign that it was opened.
    ash::GameObject* m = ash::GameObject::Create(name, ash::GameObject::Find("Canvas")->transform());
    ash::GameObject::Create(line, m->transform())->AddComponent<ash::Text>()->text = "scene text";
    m->SetActive(false);
    GameManagerTest_AH()->*slot = m;
    return m;
}

class LevelCompletionTest : public GameManagerTest {
protected:
    void TearDown() override {
        // The time scale is global and a won level leaves it at 0, so it is put back here;
        // otherwise a following test could start with game time standing still.
        ash::Time::timeScale = 1.0f;
        GameManagerTest::TearDown();
    }
};

// ---- karma ------------------------------------------------------------------------------------

enum class Fate { Alive, Dead, Turned };

// n is the number of persons alive minus those dead or turned: Alive, Alive, Dead gives 2 - 1 = 1,
// and Dead, Turned gives 0 - 2 = -2. The colour flags follow its sign, and both are false at zero.
struct KarmaCase {
    std::vector<Fate> persons;
    int n;            // karma of the level
    bool green, red;  // text colour
};

class CountKarmaTest : public LevelCompletionTest, public ::testing::WithParamInterface<KarmaCase> {};

TEST_P(CountKarmaTest, ShowsTheLevelsKarmaAndBooksOnlyAGain) {
    const KarmaCase& c = GetParam();
    LevelSpec spec;
    for (size_t i = 0; i < c.persons.size(); ++i) spec.characters.push_back({"Nurse" + std::to_string(i), "human", true});
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(3, 10)));
    DefineLevel(3, spec);
    Load(3);
    ash::GameObject* win = CanvasMenu("WinMenu", &game::AssetsHolder::winMenuObj, "KarmaText");
    auto* text = win->transform()->Find("KarmaText")->gameObject()->GetComponent<ash::Text>();
    const ash::Color before = text->color;
    for (size_t i = 0; i < c.persons.size(); ++i) {
        ash::GameObject* p = ash::GameObject::Find("Characters/Nurse" + std::to_string(i));
        // Fates are set by hand after the load. A dead person is marked by the script's isDead, a
        // turned one only by the changed tag, so the count has to look at both.
        if (c.persons[i] == Fate::Dead) p->GetComponent<game::NPCScript>()->isDead = true;
        if (c.persons[i] == Fate::Turned) p->tag = "zombie";
    }
    const int karmaBefore = Survivor("PlayerJason")->karma;

    GM()->CountKarma();

    if (c.persons.empty()) {
        EXPECT_EQ(text->text, "scene text");
    } else {
        // Only a gain needs a sign added, as to_string already writes the minus. One karma is
        // worth 1000 score, so n = 1 gives +1 and +1000, and n = -2 gives -2 and -2000.
        std::string sign = c.n > 0 ? "+" : "";
        EXPECT_EQ(text->text, game::Txt("UI/Karma") + " " + sign + std::to_string(c.n) + "\n" + game::Txt("UI/Score") +
                                  " " + sign + std::to_string(c.n * 1000));
    }
    ash::Color want = c.green ? ash::Color(0.022f, 0.65f, 0, 1) : c.red ? ash::Color(0.537f, 0.13f, 0.13f, 1) : before;
    EXPECT_EQ(text->color, want);
    EXPECT_EQ(Survivor("PlayerJason")->karma, karmaBefore + c.n);
    EXPECT_EQ(GM()->GMH->karmaToAdd, c.n > 0 ? c.n : 0);  // a loss costs no score
}

INSTANTIATE_TEST_SUITE_P(Persons, CountKarmaTest,
                         ::testing::Values(KarmaCase{{}, 0, false, false},
                                           KarmaCase{{Fate::Alive, Fate::Alive, Fate::Dead}, 1, true, false},
                                           KarmaCase{{Fate::Dead, Fate::Turned}, -2, false, true},
                                           KarmaCase{{Fate::Alive, Fate::Dead}, 0, false, false}));

// ---- the level end ----------------------------------------------------------------------------

TEST_F(LevelCompletionTest, NextLevelBooksKarmaAndScoreSavesAndLoadsTheNextScene) {
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(3, 10)));
    DefineLevel(3, LevelSpec{});
    DefineLevel(4, LevelSpec{});
    Load(3);
    const int score0 = GM()->score;
    PrefKeys::isCutSceneShowed.Set(1);
    // Three karma at 1000 each plus 120 score make the 3120 expected below.
    GM()->GMH->karmaToAdd = 3;
    GM()->GMH->scoreToAdd = 120;
    GM()->GMH->zombiesKilledToAdd = 2;
    const int killed0 = GM()->zombiesKilled;
    ash::Time::timeScale = 0.0f;  // the win stopped the world

    GM()->GMH->NextLevelButton();
    GM()->GMH->NextLevelButton();  // a second press books nothing more
    Seconds(1.0f);

    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 4);
    EXPECT_EQ(GM()->level, 4);
    EXPECT_EQ(GM()->score, score0 + 3120);
    EXPECT_EQ(GM()->zombiesKilled, killed0 + 2);
    auto saved = Store().SaveGameFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 4);
    EXPECT_EQ(saved->score, score0 + 3120);
    EXPECT_EQ(PrefKeys::isCutSceneShowed.Get(), 0);
    EXPECT_EQ(PrefKeys::levelRun.Get(), 1);  // reset, then the new level's first start
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
}

TEST_F(LevelCompletionTest, LostMenuThenRestartReloadsTheLevelWithTheFirstAttemptsCoins) {
    LevelSpec spec;
    for (int i = 0; i < 12; ++i) spec.characters.push_back({"Zombie" + std::to_string(i), "zombie"});
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(3, 10)));
    DefineLevel(3, spec);
    Load(3);
    std::vector<int> drops;
    // GetRnd holds the coin drop kept for an index of commonList. The values are copied here
    // because the restart must find the same ones in the preferences.
    for (size_t i = 0; i < GM()->commonList.size(); ++i) drops.push_back(PrefKeys::GetRnd(static_cast<int>(i)));
    ash::GameObject* lost = CanvasMenu("LostMenu", &game::AssetsHolder::lostMenuObj);
    // The restart opens the same build index, 3, so only a changed handle proves that the scene
    // was loaded again.
    const int handle = ash::SceneManager::GetActiveScene().handle;
    // The manager now has 5 coins more than the save, which still holds the 10 expected after the
    // restart.
    GM()->coins += 5;  // picked up during the attempt

    GM()->GMH->RestartMenuButton("lost");
    EXPECT_TRUE(lost->activeSelf());
    EXPECT_TRUE(GM()->disableInput);

    GM()->GMH->RestartMenuOkButton();
    Seconds(1.0f);
    EXPECT_NE(ash::SceneManager::GetActiveScene().handle, handle);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 3);
    EXPECT_EQ(GM()->coins, 10);  // coins of the lost attempt are gone
    EXPECT_EQ(PrefKeys::levelRun.Get(), 2);
    for (size_t i = 0; i < drops.size(); ++i) EXPECT_EQ(PrefKeys::GetRnd(static_cast<int>(i)), drops[i]) << i;
    EXPECT_FALSE(GM()->disableInput);
}

// ---- two survivors ----------------------------------------------------------------------------

class TwoSurvivorExitTest : public LevelCompletionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoSurvivorExitTest, FirstOneOutWaitsAsideAndControlPassesOrTheLevelIsLost) {
    const bool otherDead = GetParam();
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(3, 10)));
    DefineLevel(3, LevelSpec{0, true, {{"PlayerJason", "human"}, {"PlayerEmily", "human"}}});
    Load(3);
    ash::GameObject* lost = CanvasMenu("LostMenu", &game::AssetsHolder::lostMenuObj);
    ash::GameObject* win = CanvasMenu("WinMenu", &game::AssetsHolder::winMenuObj);
    ash::GameObject* door = ash::GameObject::Create("ExitDoor");
    door->transform()->SetPosition({2, 0, 6});
    // The exit routine works on the manager's current player, so this makes Jason the first one
    // out.
    GM()->player = ash::GameObject::Find("Characters/PlayerJason");
    Survivor("PlayerJason")->haveKey = true;
    GM()->playerIsDead = otherDead;
    // Set by hand as if the door were being opened, so that finding it false afterwards shows the
    // routine cleared it.
    GM()->unlockingDoor = true;

    GM()->DisappearToNextLevelRoutine(door);
    Seconds(2.5f);

    ash::Transform* jason = Survivor("PlayerJason")->transform();
    EXPECT_EQ(jason->position(), ash::Vector3(-20, 0, 0));
    EXPECT_FALSE(Survivor("PlayerJason")->enabled());
    EXPECT_FALSE(Survivor("PlayerJason")->haveKey);
    EXPECT_FALSE(GM()->unlockingDoor);
    EXPECT_FALSE(win->activeSelf());
    // With Emily dead nobody is left to play, so the lost menu opens and the player stays Jason.
    // With her alive, control passes to her and neither menu shows.
    EXPECT_EQ(lost->activeSelf(), otherDead);
    EXPECT_EQ(GM()->player->name, otherDead ? "PlayerJason" : "PlayerEmily");

    if (otherDead) return;
    // The second one through the open door wins the level.
    GM()->unlockingDoor = true;
    // The player is Emily by now, so the same call takes out the last survivor.
    GM()->DisappearToNextLevelRoutine(door);
    Frames(150);  // frames, not game seconds: the win stops game time
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(OtherSurvivor, TwoSurvivorExitTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dead" : "Alive"; });

// ---- coins ------------------------------------------------------------------------------------

TEST_F(LevelCompletionTest, CoinPileOfThreeSendsThreeOrFourCoinsAFewTenthsApart) {
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(3, 10)));
    DefineLevel(3, LevelSpec{});
    std::vector<size_t> counts;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Load(3);
        // The seed is set after the load, so that random draws made while loading do not shift
        // those of the routine.
        ash::Random::InitState(seed);
        ash::GameObject* tmpl = ash::GameObject::CreateTemplate("CollectedCoin");
        tmpl->tag = "coin";
        // The script is off in the template, so a coin counts as sent only once its script is
        // switched on.
        tmpl->AddComponent<game::CollectedCoinScript>()->SetEnabled(false);
        GM()->AH->collectedCoinTemplate = tmpl;
        ash::GameObject* pile = ash::GameObject::Create("CoinPile");
        pile->AddComponent<game::EquipmentScript>()->bullets = 3;
        ash::Ref<ash::GameObject> pileRef(pile);

        GM()->CoinCollectRoutine(pile);
        std::vector<ash::Ref<ash::GameObject>> started;
        std::vector<float> at;
        // Four coins 0.3 seconds apart take 0.9 seconds from first to last, so 90 frames at 60 a
        // second leave room to notice a coin too many.
        for (int f = 0; f < 90; ++f) {
            Frames(1);
            for (ash::GameObject* g : ash::GameObject::FindGameObjectsWithTag("coin")) {
                auto* fly = g->GetComponent<game::CollectedCoinScript>();
                // A coin that was already seen can be found again in later frames; only its first
                // sighting is recorded, with its time.
                bool known = false;
                for (auto& s : started) known = known || s.Get() == g;
                if (fly && fly->enabled() && !known) {
                    started.emplace_back(g);
                    at.push_back(ash::Time::time);
                }
            }
        }
        EXPECT_FALSE(pileRef) << "the pile is taken away";
        ASSERT_TRUE(started.size() == 3 || started.size() == 4) << started.size();
        // Starts are seen only at whole frames, so each gap may be off by up to one and a half
        // frames of 1/60 second.
        for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.3f, 1.5f / 60) << "seed " << seed;
        counts.push_back(started.size());
    }
    // The extra coin comes one time in five.
    EXPECT_NE(std::find(counts.begin(), counts.end(), 3u), counts.end());
    EXPECT_NE(std::find(counts.begin(), counts.end(), 4u), counts.end());
}

}  // namespace
}  // namespace gmtest
