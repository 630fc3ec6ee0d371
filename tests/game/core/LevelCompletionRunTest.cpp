#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/InputTimeline.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "tests/support/EngineFixture.h"

namespace {

// The authored levels as the game plays them: real level files, prefabs and managers.
class AuthoredLevel : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set up as the program starts a run, so a recorded input replays the same way here.
        ASSERT_TRUE(ash::Application::InitPaths(TempDir()));
        ash::Random::InitState(1);
        ash::PlayerPrefs::DeleteAll();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        game::RegisterGame();
    }
    void TearDown() override {
        ash::Time::timeScale = 1.0f;
        ash::PlayerPrefs::DeleteAll();
        EngineTest::TearDown();
    }
    // Log lines of a fault: a failed callback, an exception, a scene that did not build.
    std::string Faults() const {
        std::string out;
        for (const std::string& l : log.lines())
            if (l.find("failed") != std::string::npos || l.find("exception") != std::string::npos ||
                l.find("is missing") != std::string::npos)
                out += l + "\n";
        return out;
    }
    static bool Won() {
        game::GameManagerScript* gm = game::GameManagerScript::instance();
        return gm && gm->AH && gm->AH->winMenuObj && gm->AH->winMenuObj->activeSelf();
    }
};

class UntouchedLevel : public AuthoredLevel, public ::testing::WithParamInterface<int> {};

TEST_P(UntouchedLevel, PlaysTwoMinutesWithoutInputAndWithoutFaults) {
    const int level = GetParam();
    ASSERT_TRUE(game::StartRun(level, ""));
    Seconds(120.0f);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, level);
    ASSERT_TRUE(game::GameManagerScript::instance());
    EXPECT_FALSE(game::GameManagerScript::instance()->zombieList.empty());
    EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, UntouchedLevel, ::testing::Values(1, 3, 6, 11, 12, 17));

TEST_F(AuthoredLevel, ScriptedRunOfLevelThreeReachesTheWinMenuAndNextLevelSaves) {
    std::filesystem::path file =
        std::filesystem::path(ash::ContentPath("levels/kit.json")).parent_path().parent_path().parent_path() / "tests/levels/level003_win.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    ash::InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.Parse(text.str(), error)) << error;

    ASSERT_TRUE(game::StartRun(3, ""));
    for (int f = 0; f < 60 * 40 && !Won(); ++f) {
        timeline.Apply(ash::Time::time);
        Frames(1);
    }
    ASSERT_TRUE(Won()) << "the scripted run did not reach the win menu";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);

    // The win menu's button leads to the next level's scene with the progress saved.
    auto* gm = game::GameManagerScript::instance();
    gm->GMH->NextLevelButton();
    Seconds(1.0f);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 4);
    auto saved = gm->SaveGameFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 4);
}

}  // namespace
