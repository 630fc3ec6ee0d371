#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/support/ContentWithout.h"
#include "tests/support/GameRunFixture.h"

namespace {

// The authored levels as the game plays them: real level files, prefabs and managers.
class AuthoredLevel : public ashtest::GameRunTest {
protected:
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

INSTANTIATE_TEST_SUITE_P(Levels, UntouchedLevel, ::testing::Values(1, 2, 3, 6, 11, 12, 17),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Every authored level's exit is the door asset the exit sequence expects, facing its room: its
// front (sign, mat, handle) towards where the survivor starts, the open doorway not yet drawn.
TEST_P(UntouchedLevel, ExitDoorCarriesItsPartsAndFacesTheRoom) {
    ASSERT_TRUE(game::StartRun(GetParam(), ""));
    ash::GameObject* door = ash::GameObject::Find("Enviroment/ExitDoor");
    ASSERT_TRUE(door);
    auto* trigger = door->GetComponent<ash::BoxCollider>();
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->isTrigger());
    for (const char* part : {"Handle", "model", "CubeWhite", "CubeBlack"}) EXPECT_TRUE(door->transform()->Find(part)) << part;
    for (const char* part : {"CubeWhite", "CubeBlack"})
        EXPECT_FALSE(door->transform()->Find(part)->gameObject()->GetComponent<ash::MeshRenderer>()->enabled()) << part;
    ash::Vector3 toSurvivor = ash::GameObject::Find("Characters/PlayerJason")->transform()->position() - door->transform()->position();
    ash::Vector3 handle = door->transform()->Find("Handle")->position() - door->transform()->position();
    EXPECT_LT(ash::Vector3::Dot(door->transform()->forward(), toSurvivor), 0.0f) << "the door's front faces away from the room";
    EXPECT_LT(ash::Vector3::Dot(door->transform()->forward(), handle), 0.0f) << "the handle is on the room's side";
    EXPECT_EQ(Faults(), "");
}

// Each level can be won: the survivor who has the key and steps up to the exit door gets out.
TEST_P(UntouchedLevel, KeyThenExitDoorWins) {
    ASSERT_TRUE(game::StartRun(GetParam(), ""));
    Frames(2);
    // An episode's first level holds the world still while its caption shows.
    for (int f = 0; f < 180 && ash::Time::timeScale < 1.0f; ++f) Frames(1);
    ash::GameObject* jason = ash::GameObject::Find("Characters/PlayerJason");
    ash::GameObject* key = ash::GameObject::Find("Enviroment/Key");
    ash::GameObject* door = ash::GameObject::Find("Enviroment/ExitDoor");
    ASSERT_TRUE(jason && key && door);
    // The survivor is put down beside the key and the door, in full view of whoever guards them:
    // this is about the door, so the zombies are taken out of the level first.
    for (auto& z : game::GameManagerScript::instance()->zombieList)
        if (ash::GameObject* g = z.Get()) g->SetActive(false);
    auto moveTo = [&](ash::Vector3 p) {
        p.y = 0;
        jason->transform()->SetPosition(p);
        Frames(3);
    };
    moveTo(key->transform()->position());
    ASSERT_TRUE(jason->GetComponent<game::PlayerScript>()->haveKey) << "the key was not picked up";
    moveTo(door->transform()->position() - door->transform()->forward() * 0.6f);
    for (int f = 0; f < 60 * 6 && !Won(); ++f) Frames(1);
    EXPECT_TRUE(Won()) << "the exit door did not let the survivor out";
}

// Level 3 lost and restarted from its own menu: the steered survivor's death opens the lost menu;
// its button reloads the level, where the zombies carry the coins they carried the first time.
TEST_F(AuthoredLevel, DeathOnLevelThreeOpensTheLostMenuAndRestartKeepsTheCoinDrops) {
    ASSERT_TRUE(game::StartRun(3, ""));
    Frames(2);
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm && gm->AH && gm->AH->lostMenuObj);
    ASSERT_FALSE(gm->commonList.empty());
    std::vector<int> drops;
    for (size_t i = 0; i < gm->commonList.size(); ++i) drops.push_back(game::PrefKeys::GetRnd(static_cast<int>(i)));
    const int handle = ash::SceneManager::GetActiveScene().handle;

    // The end of a lost fight: dead, and the death animation's last event.
    auto* jason = ash::GameObject::Find("Characters/PlayerJason")->GetComponent<game::PlayerScript>();
    jason->isDead = true;
    jason->DeathAnimDone();
    Frames(2);
    ASSERT_TRUE(gm->AH->lostMenuObj->activeSelf()) << "no lost menu";
    EXPECT_TRUE(gm->playerIsDead);

    ash::GameObject::Find("Canvas/LostMenu/OkButton")->GetComponent<ash::Button>()->Press();
    for (int f = 0; f < 60 * 3 && ash::SceneManager::GetActiveScene().handle == handle; ++f) Frames(1);
    Frames(2);
    EXPECT_NE(ash::SceneManager::GetActiveScene().handle, handle) << "the level was not reloaded";
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 3);
    EXPECT_FALSE(gm->playerIsDead);
    EXPECT_EQ(game::PrefKeys::levelRun.Get(), 2);
    ASSERT_EQ(gm->commonList.size(), drops.size());
    for (size_t i = 0; i < drops.size(); ++i) EXPECT_EQ(game::PrefKeys::GetRnd(static_cast<int>(i)), drops[i]) << i;
    EXPECT_FALSE(gm->AH->lostMenuObj->activeSelf());
    EXPECT_EQ(Faults(), "");
}

// An exit in any outer wall is turned to face the room it opens from.
struct ExitWall {
    const char* label;
    std::vector<std::string> map;
};
class ExitDoorFacing : public AuthoredLevel, public ::testing::WithParamInterface<ExitWall> {};

TEST_P(ExitDoorFacing, FrontFacesTheRoom) {
    nlohmann::json level{{"map", GetParam().map}};
    std::string file = TempDir() + "/exit.json";
    std::ofstream(file) << level.dump();
    ASSERT_TRUE(game::StartRun(1, file));
    ash::GameObject* door = ash::GameObject::Find("Enviroment/ExitDoor");
    ASSERT_TRUE(door);
    ash::Vector3 toRoom = ash::GameObject::Find("Characters/PlayerJason")->transform()->position() - door->transform()->position();
    toRoom.y = 0;
    EXPECT_LT(ash::Vector3::Dot(door->transform()->forward(), toRoom.normalized()), -0.5f)
        << "forward " << door->transform()->forward().x << ", " << door->transform()->forward().z;
}

INSTANTIATE_TEST_SUITE_P(
    Walls, ExitDoorFacing,
    ::testing::Values(ExitWall{"far", {"##XX##", "#....#", "#.J..#", "#....#", "######"}},
                      ExitWall{"near", {"######", "#....#", "#.J..#", "#....#", "##XX##"}},
                      ExitWall{"left", {"######", "X....#", "X.J..#", "#....#", "######"}},
                      ExitWall{"right", {"######", "#....X", "#.J..X", "#....#", "######"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Level 7 without its file (hidden from a copy of the content): the next-level button still saves
// and lands on its index, and the player is told so, with a way back to level 6 (which then plays
// as level 6 again) or out.
TEST_F(AuthoredLevel, NextLevelWithoutAFileShowsTheNotBuiltPanelAndLeadsBack) {
    ashtest::PlayFromContentWithout content(TempDir(), {7});
    ASSERT_FALSE(std::filesystem::exists(game::LevelPath(7)));
    ASSERT_TRUE(game::StartRun(6, ""));
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm && gm->GMH);
    gm->GMH->NextLevelButton();
    Seconds(1.0f);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 7);
    auto saved = gm->SaveGameFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 7);

    ash::GameObject* text = ash::GameObject::Find("MissingLevelCanvas/Panel/Text");
    ASSERT_TRUE(text) << "no missing-level message on screen";
    EXPECT_EQ(text->GetComponent<ash::Text>()->text, game::Txt("UI/LevelNotBuilt", 7));
    EXPECT_NE(game::Txt("UI/LevelNotBuilt", 7).find("Level 7 is not built yet"), std::string::npos);
    EXPECT_EQ(ash::GameObject::Find("MissingLevelCanvas/Panel/BackButton/Text")->GetComponent<ash::Text>()->text,
              "Play level 6 again");
    Frames(30);  // the game manager lives on over a scene that is not a level
    EXPECT_EQ(Faults().find("failed"), std::string::npos) << Faults();

    ash::GameObject::Find("MissingLevelCanvas/Panel/BackButton")->GetComponent<ash::Button>()->Press();
    Frames(2);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 6);
    EXPECT_EQ(gm->level, 6);
    EXPECT_EQ(gm->SaveGameFile()->level, 6) << "the next win leads to level 7 again, not 5";
    EXPECT_TRUE(ash::GameObject::Find("Characters/PlayerJason"));
    EXPECT_FALSE(ash::GameObject::Find("MissingLevelCanvas"));

    // The panel's texts are there in every language.
    for (const std::string& language : game::Localization::Languages()) {
        auto table = game::Localization::LoadLanguage(language);
        ASSERT_TRUE(table) << language;
        for (const char* key : {"UI/LevelNum", "UI/LevelNotBuilt", "UI/PlayLevelAgain", "UI/Quit"})
            EXPECT_FALSE((*table)[key].empty()) << language << " " << key;
        for (const char* key : {"UI/LevelNum", "UI/LevelNotBuilt", "UI/PlayLevelAgain"})
            EXPECT_NE((*table)[key].find("{0}"), std::string::npos) << language << " " << key;
    }
}

// The next start after that: the loader opens the saved level 7, which shows its panel too, and
// the way back leaves the save at level 6 for a run that has no game manager yet.
TEST_F(AuthoredLevel, LoaderOpeningANotBuiltSavedLevelShowsThePanelAndLeadsBack) {
    ashtest::PlayFromContentWithout content(TempDir(), {7});
    ASSERT_TRUE(game::StartRun(6, ""));
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm && gm->GMH);
    gm->GMH->NextLevelButton();
    Seconds(1.0f);
    ASSERT_EQ(gm->SaveGameFile()->level, 7);
    ash::DestroyImmediate(gm->gameObject());  // as a new start of the program finds it: no manager
    ASSERT_FALSE(game::GameManagerScript::instance());

    ASSERT_TRUE(game::StartRun(-1, ""));
    Frames(3);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 7);
    ash::GameObject* back = ash::GameObject::Find("MissingLevelCanvas/Panel/BackButton");
    ASSERT_TRUE(back) << "the loader's level 7 shows no panel";
    back->GetComponent<ash::Button>()->Press();
    Frames(3);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 6);
    ASSERT_TRUE(game::GameManagerScript::instance());
    EXPECT_EQ(game::GameManagerScript::instance()->level, 6);
    EXPECT_EQ(game::GameManagerScript::instance()->SaveGameFile()->level, 6);
}

TEST_F(AuthoredLevel, PlayableLevelBeforeSkipsLevelsWithoutFiles) {
    ashtest::PlayFromContentWithout content(TempDir(), {7, 8, 9});
    EXPECT_EQ(game::PlayableLevelBefore(3), 2);
    EXPECT_EQ(game::PlayableLevelBefore(10), 6);  // 7, 8 and 9 are hidden
    EXPECT_EQ(game::PlayableLevelBefore(1), 0);
}

}  // namespace
