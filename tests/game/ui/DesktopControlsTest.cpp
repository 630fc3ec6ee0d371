// Keyboard and gamepad play on a real level: a virtual gamepad (SDL's virtual joystick, seen
// through the game-controller interface like a plugged-in pad) steers, attacks and pauses; a key
// changed on the keys menu works and is still the key after a restart.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/render/Gamepad.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/DesktopPrefKeys.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DesktopControls.h"
#include "tests/support/GameRunFixture.h"

namespace {

using game::DesktopControls;
using game::GameManagerScript;

// Level 2 without its zombies, so that nothing grabs the survivor while the controls are tried.
class Desktop : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        ash::Input::Reset();
        GameRunTest::SetUp();
        if (HasFatalFailure()) return;
        LoadLevel();
    }
    void TearDown() override {
        ash::Input::Reset();
        GameRunTest::TearDown();
    }
    void LoadLevel() {
        ASSERT_TRUE(game::StartRun(2, ""));
        Frames(2);
        gm = GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH);
        for (auto& z : gm->zombieList)
            if (z) ash::Destroy(z.Get());
        gm->zombieList.clear();
        Frames(1);
        player = gm->ControlledPlayer();
        ASSERT_TRUE(player);
    }
    // A key pressed for one frame and let go on the next.
    void Tap(const std::string& key) {
        ash::Input::KeyEvent(key, true);
        Frames(1);
        ash::Input::KeyEvent(key, false);
        Frames(1);
    }
    bool Attacking() const {
        auto* b = gm->AH->attackButtonObj->GetComponent<ash::Button>();
        return !player->canMove && !b->interactable;
    }
    bool Paused() const { return gm->AH->mainMenuObj->activeSelf() && ash::Time::timeScale == 0.0f; }
    static ash::GameObject* Menu(const char* path) {
        ash::Transform* t = ash::GameObject::Find("Canvas")->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }

    GameManagerScript* gm = nullptr;
    game::PlayerScript* player = nullptr;
};

// ---- gamepad

class VirtualPad : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        if (HasFatalFailure()) return;
        // SDL keeps pad events from programs whose windows lack the focus; tests have no focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (!ash::Gamepads::Init()) GTEST_SKIP() << "no game-controller support in this SDL";
        started = true;
        Plug();
    }
    void TearDown() override {
        Unplug();
        if (started) ash::Gamepads::Shutdown();
        Desktop::TearDown();
    }
    void Plug() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_TRUE(pad) << SDL_GetError();
        Step(2);
        ASSERT_EQ(ash::Gamepads::connected(), 1);
    }
    void Unplug() {
        if (!pad) return;
        const int index = [&] {
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pad)) return i;
            return -1;
        }();
        SDL_JoystickClose(pad);
        pad = nullptr;
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        Step(2);
    }
    // SDL's events go to the pads before each frame, as the window passes them in play.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) ash::Gamepads::HandleEvent(e);
            Frames(1);
        }
    }
    void StepSeconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }
    void Button(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(pad, b, 1);
        Step(1);
        SDL_JoystickSetVirtualButton(pad, b, 0);
        Step(1);
    }
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-y * 32767));
    }

    bool started = false;
    SDL_Joystick* pad = nullptr;
};

TEST_F(VirtualPad, LeftStickMovesTheSurvivorAButtonAttacksStartPauses) {
    const ash::Vector3 start = player->transform()->position();
    Stick(0, 1);  // up: away from the camera, +z
    StepSeconds(1.0f);
    const ash::Vector3 moved = player->transform()->position();
    EXPECT_GT(moved.z - start.z, 0.5f) << "the survivor did not walk up";
    EXPECT_TRUE(player->anim->GetBool("isRunning"));
    Stick(0, 0);
    Step(2);
    EXPECT_FALSE(player->anim->GetBool("isRunning"));

    Button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Attacking());
    StepSeconds(2.0f);

    Button(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(Paused());
    // The d-pad moves the pause menu's frame as the arrows do, and A presses the framed control:
    // the Keys button opens the keys menu; B backs out of each menu in turn.
    ASSERT_TRUE(Menu("MainMenu/KeysButton"));
    auto* keysButton = Menu("MainMenu/KeysButton")->GetComponent<ash::Button>();
    for (int i = 0; i < 40 && !keysButton->highlighted; ++i) Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(keysButton->highlighted) << "the d-pad never framed the Keys button";
    Button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Menu("KeysMenu")->activeSelf());
    Button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(Menu("KeysMenu")->activeSelf());
    EXPECT_TRUE(Paused());
    Button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(gm->disableInput);
}

TEST_F(VirtualPad, PullingThePadOutLetsGoAndPluggingItInAgainWorks) {
    Stick(1, 0);
    StepSeconds(0.5f);
    EXPECT_TRUE(player->anim->GetBool("isRunning"));
    Unplug();
    EXPECT_EQ(ash::Gamepads::connected(), 0);
    EXPECT_EQ(ash::Input::padStick().magnitude(), 0.0f);
    EXPECT_FALSE(player->anim->GetBool("isRunning"));

    Plug();
    Button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Attacking());
}

// ---- keyboard

TEST_F(Desktop, KeyboardPlaysTheControlsAndPauses) {
    ash::Input::KeyEvent("w", true);
    Seconds(0.5f);
    EXPECT_TRUE(player->anim->GetBool("isRunning"));
    Tap("left shift");
    Seconds(0.3f);
    EXPECT_TRUE(player->noRun);
    EXPECT_TRUE(player->anim->GetBool("isWalking"));
    EXPECT_FALSE(player->anim->GetBool("isRunning"));
    ash::Input::KeyEvent("w", false);
    Frames(2);

    Tap("space");
    EXPECT_TRUE(Attacking());
    Seconds(2.0f);
    Tap("escape");
    EXPECT_TRUE(Paused());
    Tap("escape");
    EXPECT_FALSE(Paused());
    // The pause key opens and closes the same pause menu.
    Tap("p");
    EXPECT_TRUE(Paused());
    Tap("p");
    EXPECT_FALSE(Paused());
}

TEST_F(Desktop, ARemappedKeyWorksAndIsStillTheKeyAfterARestart) {
    // The store on disk, as the program keeps it.
    ASSERT_TRUE(ash::PlayerPrefs::Open(ash::Application::configPath()));
    ash::PlayerPrefs::DeleteAll();
    // Level 2's help has been read: the restart below plays the level, not its panel.
    game::PrefKeys::isCutSceneShowed.Set(1);
    game::PrefKeys::isHelpOff.Set(1);
    // On the keys menu: the attack row's key button, then the new key.
    Tap("escape");
    ASSERT_TRUE(Paused());
    Menu("MainMenu/KeysButton")->GetComponent<ash::Button>()->Press();
    Frames(1);
    ASSERT_TRUE(Menu("KeysMenu")->activeSelf());
    Menu("KeysMenu/Rows/attack/Key")->GetComponent<ash::Button>()->Press();
    Frames(1);
    Tap("w");  // kept for moving: not taken
    Tap("k");
    EXPECT_EQ(DesktopControls::KeyFor(DesktopControls::Attack), "k");
    EXPECT_EQ(Menu("KeysMenu/Rows/attack/Key/Text")->GetComponent<ash::Text>()->text, "K");
    Tap("escape");
    Tap("escape");
    ASSERT_FALSE(Paused());

    // The program ends and starts again on the same preference store.
    ash::PlayerPrefs::Close();
    ASSERT_TRUE(ash::PlayerPrefs::Open(ash::Application::configPath()));
    LoadLevel();
    Tap("space");
    EXPECT_FALSE(Attacking()) << "the old key still attacks";
    Tap("k");
    EXPECT_TRUE(Attacking());
    ash::PlayerPrefs::Close();
}

TEST(DesktopKeys, BindingAKeyInUseSwapsTheTwoAndReservedKeysAreRefused) {
    ash::PlayerPrefs::DeleteAll();
    EXPECT_TRUE(DesktopControls::Bind(DesktopControls::Attack, "f"));  // throw's key
    EXPECT_EQ(DesktopControls::KeyFor(DesktopControls::Attack), "f");
    EXPECT_EQ(DesktopControls::KeyFor(DesktopControls::Throw), "space");
    for (const char* kept : {"w", "down", "escape", "f12", "pad a", ""})
        EXPECT_FALSE(DesktopControls::Bind(DesktopControls::Light, kept)) << kept;
    // A stored key that cannot be used gives the default, with a log line.
    ash::PlayerPrefs::SetString(game::DesktopPrefKeys::BindingName("light"), "escape");
    EXPECT_EQ(DesktopControls::KeyFor(DesktopControls::Light), "e");
    DesktopControls::ResetBindings();
    EXPECT_EQ(DesktopControls::KeyFor(DesktopControls::Attack), "space");
}

TEST(DesktopKeys, NeverMeetTheGamesOwnPreferenceKeys) {
    namespace pk = game::PrefKeys;
    const std::string_view gameKeys[] = {
        pk::soundVol.name,         pk::musicVol.name,         pk::isLeftHanded.name,
        pk::isLowPerformance.name, pk::isTurnOffNoiseBar.name, pk::isHelpOff.name,
        pk::isCutSceneShowed.name, pk::levelRun.name,          pk::allowedTimesToWatchRewardedAdsInDay.name,
        pk::firstRewardedAdWatchDate.name, pk::gameCompleted.name, pk::shadersQuantity1.name,
        pk::shadersQuantity2.name, pk::shadersQuantity3.name, pk::shadersQuality.name,
        pk::shadersQuality2.name,  "rnd0"};
    for (std::string_view k : gameKeys) EXPECT_NE(k.rfind(game::DesktopPrefKeys::kPrefix, 0), 0u) << k;
    std::vector<std::string> ours = {std::string(game::DesktopPrefKeys::windowWidth.name),
                                     std::string(game::DesktopPrefKeys::windowHeight.name),
                                     std::string(game::PrefKeys::desktopFullscreen.name)};
    for (const auto& b : DesktopControls::Bindings()) ours.push_back(game::DesktopPrefKeys::BindingName(b.id));
    for (const std::string& k : ours) EXPECT_EQ(k.rfind(game::DesktopPrefKeys::kPrefix, 0), 0u) << k;
}

}  // namespace

namespace {

TEST_F(Desktop, LosingTheWindowsFocusPausesOnThePauseMenu) {
    ash::Engine::Get().SetApplicationPaused(true);
    Frames(1);
    EXPECT_TRUE(Paused());
    // Coming back leaves the menu up until the player resumes.
    ash::Engine::Get().SetApplicationPaused(false);
    Frames(1);
    EXPECT_TRUE(Paused());
    Tap("escape");
    EXPECT_FALSE(Paused());
}

}  // namespace
