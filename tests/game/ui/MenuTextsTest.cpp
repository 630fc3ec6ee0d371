// The fixed texts of the level's menus (restart, lost, win) and of the level label, as a player
// meets them in a real level: in the language chosen, and following a change of language.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/Localization.h"
#include "tests/support/GameRunFixture.h"

namespace {

using game::Localization;

class MenuTexts : public ashtest::GameRunTest {
protected:
    void TearDown() override {
        Localization::SetLanguage("English", false);
        GameRunTest::TearDown();
    }
    void Start(const char* level, const std::string& language) {
        Localization::SetLanguage(language, false);
        ASSERT_TRUE(game::StartRun(-1, std::string(ASHFALLOW_SOURCE_DIR) + "/tests/levels/" + level));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH);
    }
    // Hidden objects too: found from the canvas down.
    static ash::GameObject* Find(const std::string& path) {
        ash::GameObject* canvas = ash::GameObject::Find("Canvas");
        ash::Transform* t = canvas ? canvas->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    static std::string Shown(const std::string& path) {
        ash::GameObject* g = Find(path);
        auto* t = g ? g->GetComponent<ash::Text>() : nullptr;
        return t ? t->text : "<no " + path + ">";
    }
    static std::string English(const std::string& key) {
        auto table = Localization::LoadLanguage("English");
        return table && table->count(key) ? table->at(key) : "";
    }
    template <class F>
    bool Until(float seconds, F done) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f) && !done(); ++f) Frames(1);
        return done();
    }
    game::GameManagerScript* gm = nullptr;
};

class MenuTextsIn : public MenuTexts, public ::testing::WithParamInterface<std::string> {};

// In a lit room a zombie kills the survivor: the label and the restart menu are in the language
// from the start, and the lost menu opens in it too, once the bite and the fall are over.
TEST_P(MenuTextsIn, LabelRestartAndLostMenusSpeakTheLanguage) {
    const std::string& language = GetParam();
    Start("grab.json", language);
    EXPECT_EQ(Shown("LevelText/Caption"), Localization::Get("UI/LEVEL"));
    ash::GameObject::Find("Canvas/RestartMenuButton")->GetComponent<ash::Button>()->Press();
    Frames(1);
    ASSERT_TRUE(gm->AH->restartMenuObj->activeSelf());
    EXPECT_EQ(Shown("RestartMenu/Title"), Localization::Get("UI/RestartTitle"));
    EXPECT_EQ(Shown("RestartMenu/Body"), Localization::Get("UI/RestartText"));
    EXPECT_EQ(Shown("RestartMenu/CancelButton/Text"), Localization::Get("UI/RestartNo"));
    EXPECT_EQ(Shown("RestartMenu/OkButton/Text"), Localization::Get("UI/RestartOk"));
    const std::string restartTitle = Shown("RestartMenu/Title");
    Find("RestartMenu/CancelButton")->GetComponent<ash::Button>()->Press();
    Frames(1);

    auto* jason = ash::GameObject::Find("Characters/PlayerJason")->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(Until(10.0f, [&] { return jason->isDead; })) << "the zombie did not win the fight";
    const double lostFight = ash::Time::time;
    ASSERT_TRUE(Until(6.0f, [&] { return gm->AH->lostMenuObj->activeSelf(); })) << "no lost menu";
    // The menu waits for the bite (1.2 s) and the fall (the death clip, 1.5 to 2 s), no longer.
    const double delay = ash::Time::time - lostFight;
    EXPECT_GT(delay, 2.5);
    EXPECT_LT(delay, 3.6);
    EXPECT_EQ(Shown("LostMenu/Title"), Localization::Get("UI/LostTitle"));
    EXPECT_EQ(Shown("LostMenu/Body"), Localization::Get("UI/LostText"));
    EXPECT_EQ(Shown("LostMenu/CancelButton/Text"), Localization::Get("UI/LostLook"));
    EXPECT_EQ(Shown("LostMenu/OkButton/Text"), Localization::Get("UI/LostTryAgain"));
    if (language != "English") {
        EXPECT_NE(Shown("LostMenu/Title"), English("UI/LostTitle"));
        EXPECT_NE(restartTitle, English("UI/RestartTitle"));
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, MenuTextsIn, ::testing::ValuesIn(Localization::Languages()),
                         [](const auto& info) { return info.param; });

// The win menu in Japanese; a change of language renews the fixed texts on the screen (hidden
// menus take theirs when they are shown).
TEST_F(MenuTexts, WinMenuSpeaksTheLanguageAndFollowsAChange) {
    Start("pickups.json", "Japanese");
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    ash::GameObject* key = ash::GameObject::Find("Enviroment/Key");
    ash::GameObject* door = ash::GameObject::Find("Enviroment/ExitDoor");
    ASSERT_TRUE(jason && key && door);
    auto moveTo = [&](ash::Vector3 p) {
        p.y = 0;
        jason->transform()->SetPosition(p);
        Frames(3);
    };
    moveTo(key->transform()->position());
    moveTo(door->transform()->position() - door->transform()->forward() * 0.6f);
    ASSERT_TRUE(Until(6.0f, [&] { return gm->AH->winMenuObj->activeSelf(); })) << "no win menu";
    EXPECT_EQ(Shown("WinMenu/Title"), "レベルクリア");
    EXPECT_EQ(Shown("WinMenu/Text"), "生きて脱出しました。");
    EXPECT_EQ(Shown("WinMenu/NextLevelButton/Text"), "次のレベル");
    EXPECT_EQ(Shown("LevelText/Caption"), "レベル");

    EXPECT_EQ(Shown("WinMenu/KarmaText"), "") << "no one to save here, so no karma line";

    Localization::SetLanguage("German", false);
    Frames(1);
    EXPECT_EQ(Shown("WinMenu/Title"), "Level geschafft");
    EXPECT_EQ(Shown("WinMenu/NextLevelButton/Text"), "Nächstes Level");
    EXPECT_EQ(Shown("LevelText/Caption"), "LEVEL");
    EXPECT_EQ(Shown("WinMenu/Text"), "Du bist lebend herausgekommen.");
}

}  // namespace
