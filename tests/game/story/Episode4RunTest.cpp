// Episode 4 played through from a save at its first level: each floor is left as a player leaves
// it (both survivors through the opened exit, or the cabin's ride), the win menu's button leads on,
// level 109's last key leads to the closing scene, and its new game opens level 1 keeping the
// coins. Levels of the episode that have no file yet are stepped over (their not-built scene is
// passed by loading the next one); the test records which.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/CutSceneScript110.h"
#include "game/world/ElevatorInsideScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;
namespace PrefKeys = game::PrefKeys;

game::PlayerScript* Steered(game::GameManagerScript& gm) { return gm.ControlledPlayer(); }

// Every zombie of the floor gone, the ones a story shows later too (they are not listed yet).
void NoZombies(game::GameManagerScript& gm) {
    ashtest::TakeTheZombiesAway(gm);
    if (GameObject* characters = GameObject::Find("Characters"))
        for (ash::Transform* t : characters->transform()->children())
            if (t->gameObject()->GetComponent<game::ZombieScript>()) ash::Destroy(t->gameObject());
}

// The survivor walked up to the exit: on its mat, half a metre in front of the door.
void StandAtTheExit(game::PlayerScript& survivor, GameObject& door) {
    const ash::Vector3 front = door.transform()->position() + door.transform()->forward() * 0.6f;
    survivor.transform()->SetPosition({front.x, survivor.transform()->position().y, front.z});
}

class Episode4Run : public ashtest::GameRunTest {
protected:
    // The level's own end: with two survivors the one steered goes out with the key, then the other
    // through the door left open; or the ride of the elevator that is the way out.
    void LeaveLevel(game::GameManagerScript& gm, int level) {
        GameObject* door = GameObject::Find("Enviroment/ExitDoor");
        if (!door) {
            GameObject* inside = GameObject::Find("Enviroment/Elevator/Lift/Inside");
            ASSERT_TRUE(inside) << "level " << level << " has no way out";
            inside->GetComponent<game::ElevatorInsideScript>()->ToNextLevel();
            return;
        }
        game::PlayerScript* first = Steered(gm);
        ASSERT_TRUE(first) << "level " << level << ": nobody to steer";
        first->haveKey = true;
        StandAtTheExit(*first, *door);
        gm.NextLevelRoutine(door);
        if (!gm.twoPlayers) return;
        ASSERT_TRUE(Until(8.0f, [&] { return !gm.unlockingDoor && Steered(gm) && Steered(gm) != first; }))
            << "level " << level << ": the stick never went to the second survivor (unlocking " << gm.unlockingDoor
            << ", first escaped " << (first ? first->escaped : false) << ", exit opened " << gm.exitDoorOpened << ", attacked " << (first ? first->attacked : false) << ", time scale " << ash::Time::timeScale << ")";
        gm.NextLevelRoutine(door);
    }
};

TEST_F(Episode4Run, ASaveAtLevel71PlayedThroughReachesTheClosingSceneAndANewGame) {
    ASSERT_TRUE(std::filesystem::exists(game::LevelPath(71)));
    ASSERT_TRUE(std::filesystem::exists(game::LevelPath(109)));
    ASSERT_TRUE(game::StartRun(71, ""));
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    gm->level = 71;
    gm->noAds = true;  // no interstitial card stops the walk between floors
    ASSERT_TRUE(gm->SaveGame("Jason"));
    ash::DestroyImmediate(gm->gameObject());  // a new start of the program: no manager yet

    ASSERT_TRUE(game::StartRun(-1, ""));
    Frames(3);
    std::string walked, missing;
    for (int guard = 0; guard < 200 && ashtest::SceneIndex() < 109; ++guard) {
        const int level = ashtest::SceneIndex();
        if (GameObject::Find("MissingLevelCanvas")) {
            missing += " " + std::to_string(level);
            ash::SceneManager::LoadScene(level + 1);
            Frames(2);
            continue;
        }
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->AH->winMenuObj) << "level " << level;
        walked += " " + std::to_string(level);
        NoZombies(*gm);
        Frames(1);
        LeaveLevel(*gm, level);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until(8.0f, [&] { return gm->AH->winMenuObj->activeSelf(); })) << "level " << level << " was not won";
        GameObject* next = gm->AH->winMenuObj->transform()->Find("NextLevelButton")->gameObject();
        ASSERT_TRUE(next) << "level " << level << ": no next-level button";
        next->GetComponent<ash::Button>()->Press();
        ASSERT_TRUE(Until(6.0f, [&] { return ashtest::SceneIndex() == level + 1; })) << "level " << level << " led nowhere";
        Frames(2);
    }
    ash::Debug::Log("episode 4 walked:" + walked + (missing.empty() ? "" : "; not built yet:" + missing));
    RecordProperty("notBuilt", missing.empty() ? "none" : missing);
    ASSERT_EQ(ashtest::SceneIndex(), 109);

    // The last key in Emily's hand: the talk, the carry-over, the closing scene.
    gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    NoZombies(*gm);
    const int coins = gm->coins;
    GameObject* emily = GameObject::Find("Characters/PlayerEmily");
    ASSERT_TRUE(emily && emily->GetComponent<game::PlayerScript>());
    emily->GetComponent<game::PlayerScript>()->haveKey = true;
    ASSERT_TRUE(Until(20.0f, [] { return ashtest::SceneIndex() == 110; })) << "level 109 never led to the closing scene";
    EXPECT_GE(PrefKeys::shadersQuantity1.Get(), coins);
    const int carried = PrefKeys::shadersQuantity1.Get();
    Frames(3);
    GameObject* closing = GameObject::Find("CutScene");
    auto* script = closing ? closing->GetComponent<game::CutSceneScript110>() : nullptr;
    ASSERT_TRUE(script);
    script->RestartGameButton();
    script->RestartMenuOkButton();
    ASSERT_TRUE(Until(6.0f, [] { return ashtest::SceneIndex() == 1 && game::GameManagerScript::instance(); }))
        << "the new game never opened level 1";
    Frames(3);
    EXPECT_EQ(game::GameManagerScript::instance()->coins, carried) << "the new game lost the finished game's coins";
    EXPECT_EQ(game::GameManagerScript::instance()->level, 1);
}

}  // namespace
