// Episode 1's story levels 7 to 16 as a player meets them: the shipped level files, prefabs and
// managers, headless, at a fixed step, from an empty preference store (a fresh install).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/ContentPath.h"
#include "engine/ui/Button.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "game/humans/NPCScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/story/CutSceneScript10.h"
#include "game/story/CutSceneScript13.h"
#include "game/story/CutSceneScript16.h"
#include "game/story/CutSceneScript7.h"
#include "game/story/CutSceneScript8.h"
#include "game/story/CutSceneScript9.h"
#include "game/world/DoorScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;
using ash::Vector3;

// Where the survivor can walk from his start on a level's map (locked doors open to him): the level
// checker's walk grid, flooded from the start.
class WalkReach {
public:
    explicit WalkReach(const std::string& levelFile) {
        game::LevelKit kit;
        ash::ContentError err;
        EXPECT_TRUE(game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err) &&
                    game::ReadLevelFile(ash::ContentPath(levelFile), kit, level_, err))
            << err.Line();
        grid_ = game::BuildWalkGrid(level_, kit);
        step_ = kit.cellSize / static_cast<float>(grid_.sub);
        heightM_ = static_cast<float>(level_.height()) * kit.cellSize;
        game::SurvivorStart start = game::ControlledSurvivor(level_, kit);
        reached_.assign(grid_.walkable.size(), 0);
        std::vector<int> open;
        const int s0 = (start.row * grid_.sub + grid_.sub / 2) * grid_.width + start.col * grid_.sub + grid_.sub / 2;
        if (start.col >= 0 && grid_.walkable[static_cast<size_t>(s0)]) {
            reached_[static_cast<size_t>(s0)] = 1;
            open.push_back(s0);
        }
        while (!open.empty()) {
            const int i = open.back();
            open.pop_back();
            const int x = i % grid_.width, y = i / grid_.width;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                if (grid_.Walkable(x + dx, y + dy) && !reached_[static_cast<size_t>((y + dy) * grid_.width + x + dx)]) {
                    reached_[static_cast<size_t>((y + dy) * grid_.width + x + dx)] = 1;
                    open.push_back((y + dy) * grid_.width + x + dx);
                }
        }
    }
    // Whether the survivor can walk to within 0.3 m of the world point.
    bool Reaches(const Vector3& p) const {
        const int cx = static_cast<int>(p.x / step_), cy = static_cast<int>((heightM_ - p.z) / step_);
        const int r = static_cast<int>(0.3f / step_);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (grid_.Walkable(x, y) && reached_[static_cast<size_t>(y * grid_.width + x)]) return true;
        return false;
    }

private:
    game::LevelData level_;
    game::WalkGrid grid_;
    std::vector<uint8_t> reached_;
    float step_ = 0.1f, heightM_ = 0.0f;
};

class EpisodeOneStory : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a fresh install: every story and help is due
    }
    void TearDown() override {
        ash::Input::SetStickOverride(false);
        GameRunTest::TearDown();
    }
    void Begin(int level) {
        ASSERT_TRUE(game::StartRun(level, ""));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm);
    }
    void Restart() {
        ash::SceneManager::LoadScene(ash::SceneManager::GetActiveScene().buildIndex);
        Frames(2);
        gm = game::GameManagerScript::instance();
    }
    GameObject* Player() const { return gm ? gm->player.Get() : nullptr; }
    static bool Shown(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    static void Press(const char* path) {
        GameObject* g = GameObject::Find(path);
        ASSERT_TRUE(g && g->activeInHierarchy()) << path;
        g->GetComponent<ash::Button>()->Press();
    }
    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // Walks the survivor with the stick (x to the right, z up the screen) until within 0.25 m.
    bool WalkTo(Vector3 to, float seconds = 8.0f) {
        bool there = Until(seconds, [&] {
            Vector3 d = to - Player()->transform()->position();
            d.y = 0;
            if (d.magnitude() < 0.25f) return true;
            d = d.normalized() * 0.45f;
            ash::Input::SetStickOverride(true, {d.x, d.z});
            return false;
        });
        ash::Input::SetStickOverride(true, {0, 0});
        return there;
    }
    // The survivor answers the stick: a second of it moves him.
    void ExpectControlBack() {
        ash::Input::SetStickOverride(false);
        Frames(5);
        const Vector3 from = Player()->transform()->position();
        ash::Input::SetStickOverride(true, {0, -0.45f});
        Frames(60);
        ash::Input::SetStickOverride(false);
        EXPECT_GT(Flat(Player()->transform()->position(), from), 0.3f) << "the survivor does not move";
    }
    game::GameManagerScript* gm = nullptr;
};

// Level 8: through Emily's door and into her room, the dialogue; skipped or let run, the end is
// the same: her key lies there, the scene and its menu are gone and the survivor moves again.
class EmilysKey : public EpisodeOneStory, public ::testing::WithParamInterface<bool> {};

TEST_P(EmilysKey, SkippingOrListeningEndsWithTheKeyShownAndControlBack) {
    const bool skip = GetParam();
    Begin(8);
    auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript8>();
    ASSERT_TRUE(script && script->key && script->door && script->Emily);
    GameObject* key = script->key.Get();
    EXPECT_FALSE(key->activeSelf()) << "the key lies there before she gave it";
    // Up through the hall, through her locked door and clear of its leaf.
    ASSERT_TRUE(WalkTo({8.6f, 0, 3.25f}));
    ASSERT_TRUE(WalkTo({9.0f, 0, 5.4f}));
    ASSERT_TRUE(WalkTo({9.0f, 0, 7.9f}));
    ash::Input::SetStickOverride(false);
    ASSERT_TRUE(Until(10.0f, [] { return Shown("Canvas/DialogMenu"); })) << "no dialogue once inside her room";
    EXPECT_TRUE(gm->disableInput);
    EXPECT_TRUE(Shown("Canvas/SkipButton"));
    EXPECT_FALSE(Shown("Canvas/FixedJoystick"));
    EXPECT_FALSE(key->activeSelf());
    if (skip) {
        Until(4.0f, [] { return false; });
        Press("Canvas/SkipButton");
    }
    ASSERT_TRUE(Until(skip ? 5.0f : 90.0f, [] { return !GameObject::Find("CutScene"); })) << "the scene never ended";
    EXPECT_TRUE(key->activeInHierarchy()) << "no key after the scene";
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(GameObject::Find("Canvas/SkipButton"));
    EXPECT_FALSE(gm->disableInput);
    EXPECT_TRUE(Shown("Canvas/FixedJoystick"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    ExpectControlBack();

    // A restart starts at the end: the key there at once, no scene.
    Restart();
    Frames(3);
    EXPECT_FALSE(GameObject::Find("CutScene"));
    GameObject* again = GameObject::Find("Enviroment/Key");
    ASSERT_TRUE(again && again->activeInHierarchy()) << "no key after a restart";
}

INSTANTIATE_TEST_SUITE_P(Level8, EmilysKey, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Skipped" : "LetRun"); });

// Level 9: putting on the doctor's clothes brings the help on clothes, with the game held; closing
// it gives the game back and reports the achievement for them.
TEST_F(EpisodeOneStory, Level9TheClothesBringTheirHelpAndTheAchievement) {
    Begin(9);
    auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript9>();
    ASSERT_TRUE(script && script->doctorClothes);
    const Vector3 clothes = script->doctorClothes->transform()->position();
    Frames(60);
    EXPECT_FALSE(Shown("Canvas/HelpMenu")) << "the help came before the clothes were taken";
    // Set down beside them in the locker room, the survivor walks into them.
    Player()->transform()->SetPosition({clothes.x + 0.8f, 0, clothes.z});
    Frames(2);
    ASSERT_TRUE(WalkTo({clothes.x, 0, clothes.z}, 4.0f) || !script->doctorClothes);
    ash::Input::SetStickOverride(false);
    ASSERT_TRUE(Until(2.0f, [] { return Shown("Canvas/HelpMenu"); })) << "no help once the clothes were on";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(gm->disableInput);
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
    EXPECT_FALSE(GameObject::Find("CutScene"));
    bool reported = false;
    for (const std::string& l : log.lines()) reported = reported || l.find("achievement_no_underpants") != std::string::npos;
    EXPECT_TRUE(reported) << "the achievement was not reported";
}

// Level 10: the two zombies batter the crowd's lock until it breaks; the third runs in after
// them; once the first of the crowd is seized, the others run.
TEST_F(EpisodeOneStory, Level10TheBreakInStartsThePanic) {
    Begin(10);
    auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript10>();
    ASSERT_TRUE(script && script->humans.size() == 7 && script->zombies.size() == 3);
    auto* door = script->door->GetComponent<game::DoorScript>();
    ASSERT_TRUE(door);
    EXPECT_GT(door->lockStrength, game::CutSceneScript10::kLockGiving) << "the crowd's door is not locked hard enough";
    auto person = [&](size_t i) { return script->humans[i]->GetComponent<game::NPCScript>(); };
    auto zombie = [&](size_t i) { return script->zombies[i]->GetComponent<game::ZombieScript>(); };
    Frames(60);
    EXPECT_TRUE(zombie(1)->isCheckPos && zombie(2)->isCheckPos) << "the two do not make for the crowd";
    for (size_t i = 0; i < 7; ++i) EXPECT_NE(person(i)->movingAnim, "isRunPanicking") << "a calm crowd runs: " << i;

    ASSERT_TRUE(Until(60.0f, [&] { return door->lockStrength <= 0.0f; })) << "the zombies never broke the lock";
    ASSERT_TRUE(Until(15.0f, [&] { return zombie(0)->state == game::ZombieScript::State::chase; }))
        << "the watcher of the exit hall did not run to the crowd";
    ASSERT_TRUE(Until(20.0f, [&] { return person(1)->attacked; })) << "nobody in the crowd was seized";
    auto running = [&] {
        int n = 0;
        for (size_t i = 0; i < 7; ++i) {
            game::NPCScript* p = person(i);
            if (p && !p->attacked && !p->isDead && p->state != game::NPCScript::State::idle &&
                (p->movingAnim == "isRunPanicking" || p->movingAnim == "isRunning"))
                ++n;
        }
        return n;
    };
    ASSERT_TRUE(Until(6.0f, [&] { return running() >= 3; })) << "the crowd did not panic: " << running() << " running";
}

// Level 15: the thought slows the world to a hundredth for about ten real seconds, and the world
// runs at full pace again afterwards; a restart has no thought.
TEST_F(EpisodeOneStory, Level15TheSlowMotionThoughtEndsAtFullPace) {
    Begin(15);
    ASSERT_TRUE(Until(2.0f, [] { return Shown("Canvas/DialogMenu"); })) << "no thought";
    EXPECT_FLOAT_EQ(ash::Time::timeScale, 0.01f);
    EXPECT_TRUE(gm->disableInput);
    int frames = 0;
    while (ash::Time::timeScale != 1.0f && frames < 20 * 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(ash::Time::timeScale, 1.0f) << "the world stays slow";
    EXPECT_NEAR(frames / 60.0, 10.2, 0.5) << "the thought does not last about ten real seconds";
    ASSERT_TRUE(Until(3.0f, [] { return !GameObject::Find("CutScene"); }));
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(gm->disableInput);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    ExpectControlBack();

    Restart();
    Frames(30);
    EXPECT_FALSE(GameObject::Find("CutScene"));
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
}

// Skipping the thought brings the world back to full pace at once.
TEST_F(EpisodeOneStory, Level15SkippingTheThoughtRestoresThePace) {
    Begin(15);
    ASSERT_TRUE(Until(2.0f, [] { return Shown("Canvas/DialogMenu"); }));
    Frames(120);
    Press("Canvas/SkipButton");
    Frames(1);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    ASSERT_TRUE(Until(3.0f, [] { return !GameObject::Find("CutScene"); }));
    EXPECT_FALSE(gm->disableInput);
}

// Level 7: on every attempt the objects lie on other spots, one each, every one of them on the
// floor the survivor can walk to.
TEST_F(EpisodeOneStory, Level7PlacesDifferPerAttemptAndAllCanBeReached) {
    const WalkReach reach("levels/007.json");
    std::set<std::string> deals;
    auto deal = [&]() -> std::string {
        auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript7>();
        EXPECT_TRUE(script && script->objects.size() == 6 && script->waypoints.size() == 6);
        if (!script) return {};
        std::string order;
        std::set<size_t> used;
        for (const auto& o : script->objects) {
            EXPECT_TRUE(o && o->activeInHierarchy());
            size_t at = script->waypoints.size();
            for (size_t w = 0; w < script->waypoints.size(); ++w)
                if (Flat(o->transform()->position(), script->waypoints[w]->transform()->position()) < 0.01f) at = w;
            EXPECT_LT(at, script->waypoints.size()) << o->name << " lies off every spot";
            EXPECT_TRUE(used.insert(at).second) << o->name << " shares a spot";
            EXPECT_NEAR(o->transform()->position().y, 0.5f, 0.3f) << o->name << " left its height";
            EXPECT_TRUE(reach.Reaches(o->transform()->position())) << o->name << " cannot be walked to";
            order += std::to_string(at);
        }
        return order;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        ash::Random::InitState(seed);
        Begin(7);
        deals.insert(deal());
    }
    EXPECT_GE(deals.size(), 2u) << "every seed deals the same";
    // Another attempt at the same level deals again.
    const std::string before = deal();
    Restart();
    Frames(1);
    EXPECT_NE(deal(), before) << "a restart left everything where it was";
    // The bodies lie dead on every attempt.
    EXPECT_TRUE(GameObject::Find("Characters/Patient")->GetComponent<game::HumanScript>()->isDead);
    EXPECT_TRUE(GameObject::Find("Characters/Corpse")->GetComponent<game::HumanScript>()->isDead);
}

// Level 13: the help is due on a first arrival and marks the story as told; the patient is dealt
// to one of the spots with the rest and panics. Help turned off: no panel, the flag untouched.
TEST_F(EpisodeOneStory, Level13HelpMarksTheStoryAndThePatientIsDealt) {
    Begin(13);
    auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript13>();
    ASSERT_TRUE(script && script->objects.size() == 5);
    GameObject* patient = script->objects[2].Get();
    ASSERT_TRUE(patient && patient->name == "Patient");
    bool onSpot = false;
    for (const auto& w : script->waypoints) onSpot = onSpot || Flat(patient->transform()->position(), w->transform()->position()) < 0.3f;
    EXPECT_TRUE(onSpot) << "the patient was not dealt";
    ASSERT_TRUE(Until(1.0f, [] { return Shown("Canvas/HelpMenu"); }));
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_EQ(game::PrefKeys::isCutSceneShowed.Get(), 1);
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(GameObject::Find("CutScene"));

    game::PrefKeys::isCutSceneShowed.Set(0);
    game::PrefKeys::isHelpOff.Set(1);
    Restart();
    Until(1.5f, [] { return Shown("Canvas/HelpMenu"); });
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu"));
    EXPECT_FALSE(GameObject::Find("CutScene"));
    EXPECT_EQ(game::PrefKeys::isCutSceneShowed.Get(), 0) << "no help shown, yet the story is marked as told";
}

// Level 16: the plumber waits while the help is read, runs ahead once it is closed, and is caught
// with no luck left (no critical blow frees him).
TEST_F(EpisodeOneStory, Level16ThePlumberRunsAfterTheHelpAndIsCaught) {
    Begin(16);
    auto* script = GameObject::Find("CutScene")->GetComponent<game::CutSceneScript16>();
    ASSERT_TRUE(script && script->plumber);
    EXPECT_TRUE(GameObject::Find("Characters/Corpse")->GetComponent<game::HumanScript>()->isDead);
    auto* plumber = script->plumber->GetComponent<game::NPCScript>();
    ASSERT_TRUE(Until(1.0f, [] { return Shown("Canvas/HelpMenu"); }));
    Frames(30);
    EXPECT_EQ(plumber->state, game::NPCScript::State::idle) << "he ran while the help was read";
    Press("Canvas/HelpMenu/Card/CloseButton");
    ASSERT_TRUE(Until(2.0f, [&] { return plumber->movingAnim == "isRunning" && plumber->state != game::NPCScript::State::idle; }))
        << "he did not run ahead";
    ASSERT_TRUE(Until(20.0f, [&] { return plumber->attacked; })) << "he was never caught";
    Frames(2);
    EXPECT_EQ(plumber->critChance, 0.0f);
    EXPECT_FALSE(GameObject::Find("CutScene"));
}

}  // namespace
