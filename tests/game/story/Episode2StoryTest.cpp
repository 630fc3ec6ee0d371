// Episode 2's story floors as shipped: the level files, prefabs and managers of levels 27, 39 and
// 40, headless at a fixed step, from an empty preference store (a fresh install); and a new game
// carried from level 1 to level 41 by the game's own level-end routine.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/CutSceneScript27.h"
#include "game/story/CutSceneScript39.h"
#include "game/story/CutSceneScript40.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

class Episode2Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a fresh install: every story and help is due
    }
    void Begin(int level) {
        ASSERT_TRUE(game::StartRun(level, ""));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->GMH);
    }
    static bool Shown(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    static void Press(const char* path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_TRUE(g && g->activeInHierarchy()) << path;
        g->GetComponent<ash::Button>()->Press();
    }
    bool Won() const { return gm->AH->winMenuObj && gm->AH->winMenuObj->activeSelf(); }
    bool Lost() const { return gm->AH->lostMenuObj && gm->AH->lostMenuObj->activeSelf(); }
    static float Flat(ash::Vector3 a, ash::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
    static GameObject* EnvChild(const std::string& prefix) {
        for (ash::Transform* t : GameObject::Find("Enviroment")->transform()->children())
            if (t->gameObject()->name.rfind(prefix, 0) == 0) return t->gameObject();
        return nullptr;
    }
    game::GameManagerScript* gm = nullptr;
};

// Level 40 -----------------------------------------------------------------------------------

struct CabinetEnd {
    const char* name;
    bool skip;  // the skip button pressed as soon as it shows
};

class Level40End : public Episode2Story, public ::testing::WithParamInterface<CabinetEnd> {};

// The cabinet lands in the passage with every zombie still in the ward: Bill's goodbye runs (or
// is skipped) to the episode's win menu, Bill dead by the lift, his rounds less the last one and
// his silencer written for level 41; the menu's button leads there.
TEST_P(Level40End, TheCabinetInPlaceEndsTheEpisodeWithBillsRoundsForTheNextFloor) {
    Begin(40);
    ASSERT_TRUE(Until(1.0f, [] { return Shown("Canvas/HelpMenu"); })) << "no help on a fresh install";
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(1);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    GameObject* bill = GameObject::Find("Characters/PlayerBill");
    GameObject* story = GameObject::Find("CutScene");
    ASSERT_TRUE(bill && story);
    auto* script = story->GetComponent<game::CutSceneScript40>();
    auto* player = bill->GetComponent<game::PlayerScript>();
    ASSERT_TRUE(script && player && script->cabinet && script->waypoint.size() == 5);
    player->bullets[0] = 5;
    player->haveMagnumSilencer = true;
    EXPECT_EQ(player->shoeNoise, 0.0f);
    EXPECT_FALSE(Shown("Canvas/AlcoholButton"));

    // The shove itself is the kept timeline's proof; here the cabinet is set in its place.
    script->cabinet->transform()->SetPosition(script->waypoint[0]->transform()->position());
    ASSERT_TRUE(Until(4.0f, [&] { return Shown("Canvas/SkipButton"); })) << "the goodbye did not start";
    EXPECT_TRUE(gm->disableInput);
    EXPECT_FALSE(player->enabled()) << "Bill is still steered by the player";
    if (GetParam().skip) Press("Canvas/SkipButton");
    ASSERT_TRUE(Until(90.0f, [&] { return Won(); })) << "no win menu";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    auto* text = gm->AH->winMenuObj->transform()->Find("Text")->gameObject()->GetComponent<ash::Text>();
    EXPECT_EQ(text->text, game::Txt("UI/EpisodeComplete", 2));
    EXPECT_EQ(game::PrefKeys::shadersQuality.Get(), 4) << "five rounds less the one he kept for himself";
    EXPECT_EQ(game::PrefKeys::shadersQuality2.Get(), 1);
    EXPECT_TRUE(player->isDead);
    ASSERT_TRUE(gm->player);
    EXPECT_EQ(gm->player->name, "FakeBill");
    EXPECT_FALSE(gm->player->activeSelf());
    EXPECT_LT(Flat(bill->transform()->position(), script->waypoint[4]->transform()->position()), 0.5f)
        << "Bill does not lie where he walked to";
    EXPECT_TRUE(EnvChild(GetParam().skip ? "Revolver" : "Crowbar")) << "what Bill left is not on the floor";
    for (const auto& z : gm->zombieList) {
        if (auto* zs = z ? z->GetComponent<game::ZombieScript>() : nullptr) {
            EXPECT_FALSE(zs->enabled()) << z->name << " still hunts after the end";
        }
    }

    Press("Canvas/WinMenu/NextLevelButton");
    ASSERT_TRUE(Until(5.0f, [] { return ash::SceneManager::GetActiveScene().buildIndex == 41; }));
    EXPECT_EQ(gm->SaveGameFile()->level, 41);
    EXPECT_EQ(game::PrefKeys::shadersQuality.Get(), 4) << "level 41 reads the rounds at its start";
    EXPECT_EQ(game::PrefKeys::shadersQuality2.Get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, Level40End, ::testing::Values(CabinetEnd{"PlayedThrough", false}, CabinetEnd{"Skipped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A zombie already through the passage when the cabinet lands: the level is lost, the controls go.
TEST_F(Episode2Story, Level40AZombieThroughThePassageWhenTheCabinetLandsLosesTheLevel) {
    game::PrefKeys::isHelpOff.Set(1);
    Begin(40);
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu")) << "help turned off, yet the panel is there";
    auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript40>();
    ASSERT_TRUE(script && !gm->zombieList.empty());
    GameObject* z = gm->zombieList[0].Get();
    z->transform()->SetPosition({18.0f, 0.0f, 9.0f});  // up in the lift lobby
    script->cabinet->transform()->SetPosition(script->waypoint[0]->transform()->position());
    ASSERT_TRUE(Until(3.0f, [&] { return Lost(); })) << "no lost menu";
    EXPECT_FALSE(Shown("Canvas/FixedJoystick"));
    EXPECT_FALSE(gm->AH->attackButtonObj->activeSelf());
    EXPECT_FALSE(Won());
}

// Level 39 -----------------------------------------------------------------------------------

// Bill's first thought in slow motion; the first zombie that goes for him gives up a second later
// and he is nobody's prey from then on; his second thought follows once, and the story flag with it.
TEST_F(Episode2Story, Level39ZombiesGiveUpOnBillAndLeaveHimAlone) {
    Begin(39);
    // One instance only: a second copy in the scene does nothing.
    auto* first = game::CutSceneScript39::instance();
    ASSERT_TRUE(first);
    GameObject* extra = GameObject::Create("SecondCutScene");
    extra->AddComponent<game::CutSceneScript39>();
    EXPECT_EQ(game::CutSceneScript39::instance(), first);

    ASSERT_TRUE(Until(2.0f, [] { return ash::Time::timeScale < 0.5f; })) << "no first thought";
    EXPECT_FLOAT_EQ(ash::Time::timeScale, game::CutSceneScript39::kSlowMotion);
    EXPECT_TRUE(gm->disableInput);
    EXPECT_EQ(game::PrefKeys::isCutSceneShowed.Get(), 0) << "the flag waits for the second thought";
    GameObject* bill = GameObject::Find("Characters/PlayerBill");
    auto* billScript = bill->GetComponent<game::PlayerScript>();
    GameObject* z1 = GameObject::Find("Characters/Zombie1");
    ASSERT_TRUE(bill && z1);
    // The first zombie that goes for Bill, whenever that is; once the thought is over he steps
    // into Zombie1's view (1.5 m in front of it) if none has yet.
    game::ZombieScript* zombie = nullptr;
    bool stepped = false;
    ASSERT_TRUE(Until(30.0f, [&] {
        for (const auto& z : gm->zombieList)
            if (auto* zs = z ? z->GetComponent<game::ZombieScript>() : nullptr; zs && zs->targetToChase.Get() == bill)
                zombie = zs;
        if (!zombie && !stepped && ash::Time::timeScale == 1.0f && !gm->disableInput) {
            ash::Vector3 front = z1->transform()->position() + z1->transform()->forward() * 1.5f;
            bill->transform()->SetPosition({front.x, 0.0f, front.z});
            stepped = true;
        }
        return zombie != nullptr;
    })) << "no zombie went for Bill";
    Frames(1);
    EXPECT_EQ(billScript->mainCollider->gameObject()->tag, "Untagged") << "the zombies can still see him";
    // A second of game time (ten real ones while the first thought slows the world down).
    ASSERT_TRUE(Until(12.0f, [&] { return !zombie->targetToChase; })) << "the zombie did not give up";
    EXPECT_EQ(zombie->state, game::ZombieScript::State::idle);
    EXPECT_FALSE(billScript->attacked);

    // 3 s later, the second thought; the story counts as told from then on.
    ASSERT_TRUE(Until(40.0f, [] { return game::PrefKeys::isCutSceneShowed.Get() == 1; })) << "no second thought";
    ASSERT_TRUE(Until(15.0f, [&] { return !gm->disableInput; }));

    // Among the rest: none of them takes after him.
    GameObject* z2 = GameObject::Find("Characters/Zombie2");
    ash::Vector3 front = z2->transform()->position() + z2->transform()->forward() * 1.5f;
    front.y = 0;
    bill->transform()->SetPosition(front);
    Until(4.0f, [&] {
        for (const auto& z : gm->zombieList) {
            auto* zs = z ? z->GetComponent<game::ZombieScript>() : nullptr;
            EXPECT_FALSE(zs && zs->targetToChase.Get() == bill) << z->name << " went for Bill";
        }
        EXPECT_FALSE(billScript->attacked);
        return false;
    });
}

// Level 27 -----------------------------------------------------------------------------------

// Over a dozen attempts each of the three exits is the one left standing, one at a time, and
// each can be walked to from Bill's start.
TEST_F(Episode2Story, Level27EachOfTheThreeExitsComesUpAndCanBeWalkedTo) {
    game::PrefKeys::isHelpOff.Set(1);
    Begin(27);
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 12 && seen.size() < 3; ++seed) {
        ash::Random::InitState(seed);
        ash::SceneManager::LoadScene(27);
        Frames(2);
        auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript27>();
        ASSERT_TRUE(script && script->exitDoors.size() == 3);
        int standing = 0;
        for (const auto& e : script->exitDoors) standing += e && e->activeSelf() ? 1 : 0;
        EXPECT_EQ(standing, 1) << "seed " << seed;
        ASSERT_GE(script->exitShown, 0);
        if (!seen.insert(script->exitShown).second) continue;
        GameObject* exit = script->exitDoors[static_cast<size_t>(script->exitShown)].Get();
        GameObject* bill = GameObject::Find("Characters/PlayerBill");
        ash::Vector3 front = exit->transform()->position() - exit->transform()->forward() * 0.6f;
        front.y = 0;
        ash::NavMeshPath path;
        ASSERT_TRUE(Until(3.0f, [&] { return ash::NavMesh::CalculatePath(bill->transform()->position(), front, -1, path); }));
        EXPECT_EQ(path.status, ash::NavMeshPathStatus::PathComplete) << exit->name << " cannot be walked to";
    }
    EXPECT_EQ(seen.size(), 3u) << "not every exit came up in 12 attempts";
}

// The whole run ---------------------------------------------------------------------------

// A new game: each level is left by its win menu's button (the game's level-end routine, which
// saves the next level and loads it) until level 41's scene. A level whose file is not there yet
// shows its not-built panel, from which the walk goes on to the next level there is.
TEST_F(Episode2Story, ANewGameFromLevelOneReachesLevel41SavingOnTheWay) {
    Begin(1);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 1);
    std::string gaps;
    for (int level = 1; level <= 40; ++level) {
        const int handle = ash::SceneManager::GetActiveScene().handle;
        if (std::filesystem::exists(game::LevelPath(level))) {
            ASSERT_TRUE(gm->GMH) << "level " << level << " has no menu handler";
            gm->GMH->NextLevelButton();
        } else {
            gaps += " " + std::to_string(level);
            ash::SceneManager::LoadScene(level + 1);
        }
        ASSERT_TRUE(Until(10.0f, [&] { return ash::SceneManager::GetActiveScene().handle != handle; }))
            << "level " << level << " did not lead on";
        Frames(2);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm);
        ASSERT_EQ(ash::SceneManager::GetActiveScene().buildIndex, level + 1);
        if (std::filesystem::exists(game::LevelPath(level))) {
            EXPECT_EQ(gm->SaveGameFile()->level, level + 1) << "leaving level " << level;
        }
    }
    if (!gaps.empty()) std::printf("[ info ] levels not built yet, walked past:%s\n", gaps.c_str());
    EXPECT_EQ(gm->level, 41);
    // Read back as the next start of the program finds it: the loader opens level 41.
    EXPECT_EQ(gm->SaveGameFile()->level, 41);
    ash::DestroyImmediate(gm->gameObject());
    ASSERT_TRUE(game::StartRun(-1, ""));
    Frames(3);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 41);
    // Until level 41 is built its scene is the not-built panel, which has no manager of its own.
    if (auto* next = game::GameManagerScript::instance()) {
        EXPECT_EQ(next->SaveGameFile()->level, 41);
    }
}

}  // namespace
