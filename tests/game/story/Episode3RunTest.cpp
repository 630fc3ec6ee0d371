// Episode 3 played through from a save at its first level: each level is won by the game's own
// level end (the win) and left by the win menu's button, as a player does, until level 71's scene
// opens. Levels of the episode that have no file yet are stepped over (their not-built scene is
// passed by loading the next one), so the walk covers whatever of the episode exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/world/ElevatorInsideScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

int SceneIndex() { return ash::SceneManager::GetActiveScene().buildIndex; }

class Episode3Run : public ashtest::GameRunTest {};

TEST_F(Episode3Run, ASaveAtLevel41PlayedThroughReachesLevel71) {
    int first = 41;
    while (first <= 70 && !std::filesystem::exists(game::LevelPath(first))) ++first;
    ASSERT_LE(first, 70) << "no level of episode 3 exists";
    // The save: made on the first level there is from 41 on, as the level start makes it.
    ASSERT_TRUE(game::StartRun(first, ""));
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    gm->level = 41;
    ASSERT_TRUE(gm->SaveGame("Jason"));
    ash::DestroyImmediate(gm->gameObject());  // a new start of the program: no manager yet

    ASSERT_TRUE(game::StartRun(-1, ""));
    Frames(3);
    std::string walked, missing;
    for (int guard = 0; guard < 200 && SceneIndex() <= 70; ++guard) {
        const int level = SceneIndex();
        if (GameObject::Find("MissingLevelCanvas")) {
            missing += " " + std::to_string(level);
            ash::SceneManager::LoadScene(level + 1);
            Frames(2);
            continue;
        }
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->AH->winMenuObj) << "level " << level;
        walked += " " + std::to_string(level);
        // The level's own end: the exit door's sequence, or the ride of the elevator that is its way out.
        ashtest::TakeTheZombiesAway(*gm);
        Frames(1);
        if (GameObject* door = GameObject::Find("Enviroment/ExitDoor")) {
            gm->NextLevelRoutine(door);
        } else {
            GameObject* inside = GameObject::Find("Enviroment/Elevator/Lift/Inside");
            ASSERT_TRUE(inside) << "level " << level << " has no way out";
            inside->GetComponent<game::ElevatorInsideScript>()->ToNextLevel();
        }
        ASSERT_TRUE(Until(6.0f, [&] { return gm->AH->winMenuObj->activeSelf(); })) << "level " << level << " was not won";
        GameObject* next = GameObject::Find("Canvas/WinMenu/NextLevelButton");
        if (!next) next = gm->AH->winMenuObj->transform()->Find("NextLevelButton")->gameObject();
        ASSERT_TRUE(next) << "level " << level << ": no next-level button";
        next->GetComponent<ash::Button>()->Press();
        ASSERT_TRUE(Until(6.0f, [&] { return SceneIndex() == level + 1; })) << "level " << level << " led nowhere";
        Frames(2);
    }
    ash::Debug::Log("episode 3 walked:" + walked + (missing.empty() ? "" : "; not built yet:" + missing));
    RecordProperty("notBuilt", missing.empty() ? "none" : missing);
    EXPECT_EQ(SceneIndex(), 71);
    ASSERT_TRUE(game::GameManagerScript::instance());
    EXPECT_EQ(game::GameManagerScript::instance()->SaveGameFile()->level, 71);
}

}  // namespace
