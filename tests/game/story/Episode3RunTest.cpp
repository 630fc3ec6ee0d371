// Episode 3 played through from a save at its first level: each level is won by the game's own
// level end (the win) and left by the win menu's button, as a player does, until level 71's scene
// opens. Every level of the episode is built: none of them may be the missing-level scene.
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

class Episode3Run : public ashtest::GameRunTest {};

TEST_F(Episode3Run, ASaveAtLevel41PlayedThroughReachesLevel71) {
    for (int level = 41; level <= 70; ++level)
        EXPECT_TRUE(std::filesystem::exists(game::LevelPath(level))) << "level " << level << " is not built";
    // The save: made at level 41, as its level start makes it.
    ASSERT_TRUE(game::StartRun(41, ""));
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    gm->level = 41;
    ASSERT_TRUE(gm->SaveGame("Jason"));
    ash::DestroyImmediate(gm->gameObject());  // a new start of the program: no manager yet

    ASSERT_TRUE(game::StartRun(-1, ""));
    Frames(3);
    std::string walked;
    for (int guard = 0; guard < 200 && ashtest::SceneIndex() <= 70; ++guard) {
        const int level = ashtest::SceneIndex();
        ASSERT_FALSE(GameObject::Find("MissingLevelCanvas")) << "level " << level << " opened as a missing level";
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
        ASSERT_TRUE(Until(6.0f, [&] { return ashtest::SceneIndex() == level + 1; })) << "level " << level << " led nowhere";
        Frames(2);
    }
    ash::Debug::Log("episode 3 walked:" + walked);
    EXPECT_EQ(ashtest::SceneIndex(), 71);
    ASSERT_TRUE(game::GameManagerScript::instance());
    EXPECT_EQ(game::GameManagerScript::instance()->SaveGameFile()->level, 71);
}

}  // namespace
