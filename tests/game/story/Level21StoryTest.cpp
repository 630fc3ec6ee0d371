// Level 21 as shipped, the first floor of episode 2: on the first arrival the caption reads
// "Episode 2" and holds the world for one real second, the game is saved as Bill's, and the help
// panel greets the new survivor. A restart shows none of it and saves nothing.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/Localization.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

class Level21Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a fresh install: story, help and save are due
    }
    static bool Shown(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
};

TEST_F(Level21Story, CaptionTwoForOneRealSecondBillsFirstSaveAndTheHelp) {
    ASSERT_TRUE(game::StartRun(21, ""));
    Frames(1);  // the first frame on screen already reads "Episode 2"
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    GameObject* caption = GameObject::Find("Canvas/SceneFadeImage/EpisodeText");
    ASSERT_TRUE(caption && caption->activeInHierarchy());
    const std::string text = caption->GetComponent<ash::Text>()->text;
    EXPECT_EQ(text, game::Txt("UI/EpisodeNum", 2));
    EXPECT_NE(text.find('2'), std::string::npos);
    // One real second is 60 frames: the world is held through them and runs again after.
    int held = 0;
    while (held < 120 && ash::Time::timeScale < 1.0f) {
        Frames(1);
        ++held;
    }
    EXPECT_GE(held, 55) << "the caption went by in " << held << " frames";
    EXPECT_LE(held, 65) << "the caption held the world for " << held << " frames";

    // Saved at once as Bill's: the record is of level 21 and holds Bill's wear, nobody else's.
    std::optional<game::SaveClass> save = gm->SaveGameFile();
    ASSERT_TRUE(save) << "the first arrival saved nothing";
    EXPECT_EQ(save->level, 21);
    ASSERT_TRUE(save->BillWear.has_value());
    EXPECT_EQ(save->BillWear->size(), 3u);
    EXPECT_FALSE(save->JasonWear.has_value() && !save->JasonWear->empty());

    for (const char* body : {"Characters/Body1", "Characters/Body2"})
        EXPECT_TRUE(GameObject::Find(body)->GetComponent<game::HumanScript>()->isDead) << body;
    ASSERT_TRUE(Until(2.0f, [] { return Shown("Canvas/HelpMenu"); })) << "no help for the new survivor";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    GameObject::Find("Canvas/HelpMenu/Card/CloseButton")->GetComponent<ash::Button>()->Press();
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
    EXPECT_FALSE(GameObject::Find("CutScene"));

    // A restart: no help and no second save.
    gm->DeleteSave();
    ash::SceneManager::LoadScene(ash::SceneManager::GetActiveScene().buildIndex);
    Frames(2);
    gm = game::GameManagerScript::instance();
    Until(2.0f, [] { return Shown("Canvas/HelpMenu"); });
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu"));
    EXPECT_FALSE(gm->SaveGameFile()) << "a restart saved again";
}

}  // namespace
