// The story levels as a player meets them: the shipped level files, prefabs and managers, headless,
// at a fixed step with seed 1, from an empty preference store (a fresh install).
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/HumanScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "tests/support/StoryRunFixture.h"

namespace {

using ash::GameObject;

class StoryLevels : public ashtest::StoryRunTest {
protected:
    static GameObject* Key() {
        GameObject* env = GameObject::Find("Enviroment");
        if (!env) return nullptr;
        for (ash::Transform* t : env->transform()->children())
            if (t->gameObject()->name.rfind("Key", 0) == 0 && t->gameObject()->name.find("Star") == std::string::npos)
                return t->gameObject();
        return nullptr;
    }
};

GameObject* Player() { return GameObject::Find("Characters/PlayerJason"); }

// Level 2's help: due 0.6 s after start with the game held; its toggle turns every later help off.
TEST_F(StoryLevels, HelpPanelPausesAndItsToggleTurnsLaterHelpOff) {
    Begin(2);
    Until(0.5f, [] { return false; });
    EXPECT_FALSE(Shown("Canvas/HelpMenu")) << "the help came before 0.6 s";
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    ASSERT_TRUE(Until(0.3f, [] { return Shown("Canvas/HelpMenu"); }));
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(gm->disableInput);
    EXPECT_EQ(game::PrefKeys::isCutSceneShowed.Get(), 1);
    // Held: a second of frames passes no game time.
    const double held = ash::Time::time;
    Frames(60);
    EXPECT_EQ(ash::Time::time, held);

    auto* toggle = GameObject::Find("Canvas/HelpMenu/Card/DontShowAgain/Toggle")->GetComponent<ash::Toggle>();
    ASSERT_TRUE(toggle);
    toggle->SetIsOn(true);
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(2);
    EXPECT_EQ(game::PrefKeys::isHelpOff.Get(), 1);
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu"));
    EXPECT_FALSE(GameObject::Find("CutScene"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);

    // The next arrival at a level with help (the story flag cleared as the next level clears it)
    // shows none.
    game::PrefKeys::isCutSceneShowed.Set(0);
    Restart();
    Until(2.0f, [] { return Shown("Canvas/HelpMenu"); });
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
}

// "isCutSceneShowed": kept by a restart (no help again), cleared by the next level (help again).
TEST_F(StoryLevels, TheStoryFlagSurvivesARestartAndNotTheNextLevel) {
    Begin(2);
    ASSERT_TRUE(Until(1.0f, [] { return Shown("Canvas/HelpMenu"); }));
    Press("Canvas/HelpMenu/Card/CloseButton");  // toggle off: help stays on
    Frames(2);
    EXPECT_EQ(game::PrefKeys::isHelpOff.Get(), 0);
    Restart();
    Until(2.0f, [] { return Shown("Canvas/HelpMenu"); });
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu")) << "a restart showed the help again";

    // Level 1 ends into level 2 through the win menu's button.
    ASSERT_TRUE(game::StartRun(1, ""));
    Frames(2);
    gm = game::GameManagerScript::instance();
    EXPECT_EQ(game::PrefKeys::isCutSceneShowed.Get(), 1);
    gm->GMH->NextLevelButton();
    ASSERT_TRUE(Until(5.0f, [] { return ash::SceneManager::GetActiveScene().buildIndex == 2; }));
    ASSERT_TRUE(Until(2.0f, [] { return Shown("Canvas/HelpMenu"); })) << "the next level did not show its help";
}

// Level 1 on a fresh install: the doctor runs in and talks, dies and leaves the key; the first help
// holds the game; near the lobby the second one comes. A restart then starts at the end.
TEST_F(StoryLevels, TheDoctorTalksDiesAndARestartStartsAtTheEnd) {
    Begin(1);
    GameObject* doctor = GameObject::Find("Characters/Doctor");
    ASSERT_TRUE(doctor);
    ASSERT_TRUE(Until(10.0f, [] { return Shown("Canvas/DialogMenu"); })) << "no dialogue";
    EXPECT_TRUE(Shown("Canvas/SkipButton"));
    EXPECT_FALSE(Shown("Canvas/FixedJoystick")) << "the controls stay on during the dialogue";
    EXPECT_TRUE(gm->disableInput);
    ASSERT_TRUE(Until(60.0f, [] { return Key() != nullptr; })) << "the doctor left no key";
    ASSERT_TRUE(Until(10.0f, [] { return Shown("Canvas/HelpMenu"); }));
    EXPECT_TRUE(doctor->GetComponent<game::HumanScript>()->isDead);
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown("Canvas/HelpStickHint"));
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(GameObject::Find("Characters/FakePlayer"));
    // The survivor is back where he woke, on the floor.
    const ash::Vector3 p = Player()->transform()->position();
    EXPECT_NEAR(p.x, 6.25f, 0.3f);
    EXPECT_NEAR(p.y, 0.0f, 0.1f);
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
    EXPECT_FALSE(GameObject::Find("Canvas/HelpStickHint"));
    // Near the lobby the info help comes.
    GameObject* lobby = GameObject::Find("Enviroment/Points/lobby");
    Player()->transform()->SetPosition(lobby->transform()->position());
    ASSERT_TRUE(Until(1.0f, [] { return Shown("Canvas/HelpMenu"); }));
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown("Canvas/HelpMenu/Card/Picture/Tap"));
    Press("Canvas/HelpMenu/Card/CloseButton");
    Frames(2);
    EXPECT_FALSE(GameObject::Find("CutScene"));

    Restart();
    // The episode caption holds the world for one real second.
    ASSERT_TRUE(Until(3.0f, [] { return ash::Time::timeScale == 1.0f; }));
    Frames(5);
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(GameObject::Find("Canvas/HelpMenu"));
    EXPECT_FALSE(GameObject::Find("CutScene"));
    ASSERT_TRUE(Key()) << "no key on the floor after a restart";
    GameObject* again = GameObject::Find("Characters/Doctor");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->GetComponent<game::HumanScript>()->isDead);
    EXPECT_LT(ash::Vector3::Distance(Key()->transform()->position(), again->transform()->position()), 1.5f);
    EXPECT_FALSE(gm->disableInput);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_NEAR(Player()->transform()->position().x, 6.25f, 0.3f);
}

// Skipping level 1's dialogue gives the end the whole scene gives.
TEST_F(StoryLevels, SkippingTheDoctorGivesTheSameEnd) {
    Begin(1);
    ASSERT_TRUE(Until(10.0f, [] { return Shown("Canvas/DialogMenu"); }));
    Until(3.0f, [] { return false; });
    Press("Canvas/SkipButton");
    ASSERT_TRUE(Until(5.0f, [] { return Shown("Canvas/HelpMenu"); }));
    ASSERT_TRUE(Key());
    GameObject* doctor = GameObject::Find("Characters/Doctor");
    EXPECT_TRUE(doctor->GetComponent<game::HumanScript>()->isDead);
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(GameObject::Find("Canvas/SkipButton"));
    EXPECT_TRUE(Shown("Canvas/FixedJoystick"));
    EXPECT_NEAR(Player()->transform()->position().x, 6.25f, 0.3f);
}

}  // namespace
