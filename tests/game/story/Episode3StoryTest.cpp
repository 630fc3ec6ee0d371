// The second half of episode 3 as a player meets it: the shipped level files, prefabs and
// managers, headless, at a fixed step with seed 1, from a fresh install (every story due).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/story/CutSceneScript58.h"
#include "game/ui/DialogScript.h"
#include "game/ui/Localization.h"
#include "game/world/ElevatorScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"
#include "tests/support/StoryKeys.h"

namespace {

using ash::GameObject;

float Flat(const ash::Vector3& a, const ash::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Episode3Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a fresh install: every story and help is due
    }
    void Begin(int level) {
        ASSERT_TRUE(game::StartRun(level, ""));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH);
    }
    static GameObject* Key() { return ashtest::DroppedKey(); }
    static GameObject* Hint() { return ashtest::KeyMark(); }
    static void HeadShot(GameObject* zombie) {
        auto* z = zombie->GetComponent<game::ZombieScript>();
        ASSERT_TRUE(z);
        game::ZombieScript::StartHeadShot(*z, *z, "right");
    }
    // Counts the exit mat's red blinks over `seconds` and returns them; `restored` is whether the
    // mat ends in the colour it had.
    int CountBlinks(float seconds, bool& restored) {
        GameObject* mat = GameObject::Find("Enviroment/ExitDoor/ExitMat");
        EXPECT_TRUE(mat);
        if (!mat) return -1;
        auto* r = mat->GetComponent<ash::MeshRenderer>();
        const ash::Color start = r->material->color;
        int blinks = 0;
        bool red = false;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            Frames(1);
            const ash::Color c = r->material->color;
            const bool nowRed = c.r > 0.99f && c.g < 0.01f && c.b < 0.01f;
            if (nowRed && !red) ++blinks;
            red = nowRed;
        }
        const ash::Color end = r->material->color;
        restored = std::abs(end.r - start.r) < 1e-4f && std::abs(end.g - start.g) < 1e-4f && std::abs(end.b - start.b) < 1e-4f;
        return blinks;
    }
    void Teleport(const ash::Vector3& to) {
        GameObject* p = gm->player.Get();
        ASSERT_TRUE(p);
        p->transform()->SetPosition({to.x, p->transform()->position().y, to.z});
    }
    static bool DialogSays(const std::string& key) {
        GameObject* menu = GameObject::Find("Canvas/DialogMenu");
        if (!menu) return false;
        for (ash::Text* t : menu->GetComponentsInChildren<ash::Text>())
            if (t->text == game::Txt(key)) return true;
        return false;
    }
    game::GameManagerScript* gm = nullptr;
};

// Level 58: 0.7 s in, the key pulses 2 m over its carrier and follows it along its beat; it is
// gone once it has shrunk away, and the real key lies on the floor by the carrier 2 s after it dies.
TEST_F(Episode3Story, Level58HintFollowsTheCarrierAndTheKeyDropsTwoSecondsAfterItDies) {
    Begin(58);
    GameObject* carrier = GameObject::Find("Characters/KeyZombie");
    ASSERT_TRUE(carrier && GameObject::Find("CutScene")->GetComponent<game::CutSceneScript58>());
    EXPECT_FALSE(Hint());
    ASSERT_TRUE(Until(1.0f, [] { return Hint() != nullptr; })) << "no hint over the carrier";
    EXPECT_NEAR(ash::Time::time, 0.7, 0.1);
    // The carrier stands looking about for its first seconds: it is carried a metre along by hand,
    // and the hint must be over it the next frame.
    carrier->transform()->SetPosition(carrier->transform()->position() + ash::Vector3{1.0f, 0, 0});
    Frames(1);
    ASSERT_TRUE(Hint());
    const ash::Vector3 hint = Hint()->transform()->position(), now = carrier->transform()->position();
    EXPECT_LT(Flat(hint, now), 0.1f) << "the hint stayed behind";
    EXPECT_NEAR(hint.y - now.y, 2.0f, 0.05f);
    ASSERT_TRUE(Until(4.0f, [] { return Hint() == nullptr; })) << "the hint never went";
    EXPECT_FALSE(Key());

    ashtest::ExpectCarrierDropsKeyTwoSecondsAfterDying(carrier, [this] { Frames(1); });
}

// Level 66: the cabin arrives shut under its lid; 4 s later the lid goes and the doors open, and
// the exit's mat blinks red 8 times and keeps its own colour after.
TEST_F(Episode3Story, Level66RideEndsWithTheDoorsOpenAndTheExitMatBlinksEightTimes) {
    Begin(66);
    GameObject* lift = GameObject::Find("Enviroment/Elevator/Lift");
    ASSERT_TRUE(lift);
    auto* e = lift->GetComponent<game::ElevatorScript>();
    auto* roof = GameObject::Find("Enviroment/Elevator/Lift/Roof")->GetComponent<ash::MeshRenderer>();
    Frames(12);
    EXPECT_TRUE(roof->enabled()) << "no lid over the cabin during the ride";
    EXPECT_FALSE(e->opened);
    bool restored = false;
    EXPECT_EQ(CountBlinks(6.5f, restored), 8);
    EXPECT_TRUE(restored);
    EXPECT_FALSE(roof->enabled());
    EXPECT_TRUE(e->opened) << "the doors did not open after the ride";
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 66) << "the arrival cabin rode on";
}

// Level 69: the mat blinks 8 times; by the nurse's body the survivor stops for his line, then
// plays on. A restart leaves the line out.
TEST_F(Episode3Story, Level69BlinksEightTimesAndTheMonologueRunsOnceByTheBody) {
    Begin(69);
    bool restored = false;
    EXPECT_EQ(CountBlinks(4.5f, restored), 8);
    EXPECT_TRUE(restored);
    GameObject* corpse = GameObject::Find("Characters/Corpse");
    ASSERT_TRUE(corpse);
    EXPECT_FALSE(gm->disableInput);
    ashtest::TakeTheZombiesAway(*gm);
    Teleport(corpse->transform()->position() + ash::Vector3{-2.5f, 0, 0});
    ASSERT_TRUE(Until(1.0f, [&] { return gm->disableInput; })) << "the survivor was not stopped by the body";
    ASSERT_TRUE(Until(4.0f, [] { return DialogSays("Dialog8/Jason1"); })) << "no line by the body";
    ASSERT_TRUE(Until(10.0f, [] { return GameObject::Find("CutScene") == nullptr; }));
    EXPECT_FALSE(gm->disableInput);
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
}

// Level 70: with the zombie at her door dead and the survivor by her, Emily and he talk; the skip
// button ends it at once in the episode's end: game time stopped and the win menu saying episode 3
// is complete, whose button leads to level 71.
TEST_F(Episode3Story, Level70MeetingEndsTheEpisodeWithItsWinMenu) {
    Begin(70);
    GameObject* door = GameObject::Find("Characters/DoorZombie");
    GameObject* meeting = GameObject::Find("Enviroment/Points/meeting");
    ASSERT_TRUE(door && meeting && GameObject::Find("Characters/Emily"));
    Teleport(meeting->transform()->position());
    Frames(30);
    EXPECT_FALSE(gm->disableInput) << "the meeting began with the zombie alive";
    HeadShot(door);
    ASSERT_TRUE(Until(2.0f, [&] { return gm->disableInput; })) << "no meeting once the zombie was dead";
    ASSERT_TRUE(Until(4.0f, [] { return DialogSays("Dialog9/Jason1"); }));
    ASSERT_TRUE(Until(6.0f, [] { return DialogSays("Dialog9/Emily1"); }));
    GameObject* skip = GameObject::Find("Canvas/SkipButton");
    ASSERT_TRUE(skip && skip->activeInHierarchy());
    skip->GetComponent<ash::Button>()->Press();
    ASSERT_TRUE(Until(4.0f, [&] { return gm->AH->winMenuObj->activeSelf(); })) << "no episode end";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    ash::Transform* text = gm->AH->winMenuObj->transform()->Find("Text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->gameObject()->GetComponent<ash::Text>()->text, game::Txt("UI/EpisodeComplete", 3));
    EXPECT_FALSE(GameObject::Find("CutScene"));
    gm->GMH->NextLevelButton();
    ASSERT_TRUE(Until(5.0f, [] { return ash::SceneManager::GetActiveScene().buildIndex == 71; }));
    EXPECT_EQ(gm->SaveGameFile()->level, 71);
}

}  // namespace
