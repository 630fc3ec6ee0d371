/*
 * Works the on-screen controls of a running level and checks what they do to the survivor, the
 * canvas, the noise bar and the sound. The fixture starts the level on a 1080 by 1920 screen and
 * looks up the manager, the assets, the menu handler and the survivor for the tests to use. A test
 * then presses a button, sets a toggle or moves the simulated pointer, lets frames pass and reads
 * the result. Sounds are read from the silent audio output. Many frame counts rest on a step of
 * 1/60 second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "tests/support/GameRunFixture.h"

namespace {

using game::AssetsHolder;
using game::GameManagerScript;
using game::GameMenuHandler;
using game::PlayerScript;
using game::SoundManager;

// Level 2 as the game plays it (a dark level: the survivor carries a lighter), with its zombies
// taken away so nothing grabs the survivor while a control is looked at.
class Controls : public ashtest::GameRunTest {
protected:
    // Input is static, so it is cleared and given its screen size before the run starts. The
    // pointer positions used in the tests are in pixels of this screen.
    void SetUp() override {
        ash::Input::Reset();
        ash::Input::SetScreenSize(1080, 1920);
        GameRunTest::SetUp();
        // A failed ASSERT in the base class does not stop this function by itself.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(game::StartRun(2, ""));
        Frames(2);
        gm = GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->GMH);
        ah = gm->AH.Get();
        menu = gm->GMH.Get();
        player = gm->ControlledPlayer();
        ASSERT_TRUE(player);
        ashtest::TakeTheZombiesAway(*gm);
        Frames(1);
    }
    // A stick override or a held pointer would otherwise carry over into the next test.
    void TearDown() override {
        ash::Input::Reset();
        GameRunTest::TearDown();
    }

    // True when `clip` started sounding and still sounds on the silent output.
    static bool Sounding(const ash::AudioClipPtr& clip) {
        // Voices can be listed only on the silent output. With another backend, or with a null
        // clip, the answer is false, so a check that expects silence would pass there as well.
        auto* audio = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
        auto* out = audio ? dynamic_cast<ash::SilentAudioBackend*>(&audio->backend()) : nullptr;
        if (!out || !clip) return false;
        for (const auto& [id, v] : out->voices())
            if (v.clip == clip) return true;
        return false;
    }
    // Counts voices of every clip, for checks that nothing at all sounds. It is 0 as well when
    // there is no audio system.
    static size_t VoiceCount() {
        auto* audio = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
        return audio ? audio->voiceCount() : 0;
    }
    static SoundManager& Sound() { return *SoundManager::instance(); }

    // Index 0 is the weapon button that opens the pop-up; 1 to 3 are the pop-up's own buttons, for
    // the hand weapon, the revolver and the shotgun.
    ash::GameObject* PopUp(size_t i) const { return ah->weaponButtonObjs[i].Get(); }
    // In canvas units relative to the button's anchor, not in screen pixels.
    float PopUpY(size_t i) const { return PopUp(i)->GetComponent<ash::RectTransform>()->anchoredPosition.y; }
    static ash::GameObject* ChildOf(ash::GameObject* g, const char* name) {
        ash::Transform* t = g->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    }
    // Reads the shared base class, so it serves buttons and toggles alike. It says nothing about
    // whether the control is shown.
    static bool Pressable(ash::GameObject* g) { return g->GetComponent<ash::Selectable>()->interactable; }
    ash::Toggle* TheLightToggle() const { return ah->lightSourceToggleObj->GetComponent<ash::Toggle>(); }
    ash::Toggle* TheNoRunToggle() const { return ah->noRunToggleObj->GetComponent<ash::Toggle>(); }
    // Looked up through the light source in use, so it follows a change from lighter to
    // flashlight.
    ash::GameObject* Light() const { return ChildOf(player->lightSource.Get(), "Light"); }
    float NoiseBar() const { return ah->noiseBarGreenFill->fillAmount; }

    // The survivor's popups on the canvas with their texts.
    static std::vector<std::string> PopupTexts() {
        // Matches part of the name, because instantiated objects carry a suffix such as "(Clone)".
        // A popup without a "Text" child is left out.
        std::vector<std::string> out;
        ash::GameObject* canvas = ash::GameObject::Find("Canvas");
        for (ash::Transform* c : canvas->transform()->children())
            if (c->gameObject()->name.find("TextPopup") != std::string::npos)
                if (ash::Transform* t = c->Find("Text")) out.push_back(t->gameObject()->GetComponent<ash::Text>()->text);
        return out;
    }

    // Plain pointers into the running game, set again by SetUp for each test.
    GameManagerScript* gm = nullptr;
    AssetsHolder* ah = nullptr;
    GameMenuHandler* menu = nullptr;
    PlayerScript* player = nullptr;
};

// ---- weapon pop-up

TEST_F(Controls, PopUpShowsEachSlotAndEmptySlotsCannotBePressed) {
    // One entry per slot, with an empty string for a slot without a weapon.
    player->weapons = {"Crowbar", "Revolver", ""};
    // Counts start at the first firearm, so the indices are shifted: bullets[0] is the revolver's,
    // shown in bulletsValue[1] on pop-up button 2.
    player->bullets = {5, 0};
    ah->weaponButtonObjs[0]->GetComponent<ash::Button>()->Press();
    // The full slide takes about 15 steps, five for each of three buttons, so 40 frames are ample.
    Frames(40);
    ASSERT_TRUE(gm->weaponButtonsAppeared);
    const auto& sprites = ah->weaponButtonSprites;

    EXPECT_NE(PopUp(1)->GetComponent<ash::Image>()->sprite->name.find("Crowbar"), std::string::npos);
    EXPECT_TRUE(Pressable(PopUp(1)));
    EXPECT_NE(PopUp(2)->GetComponent<ash::Image>()->sprite->name.find("Revolver"), std::string::npos);
    EXPECT_TRUE(Pressable(PopUp(2)));
    // The "Text" child is the cross that marks an empty slot, so it must be off for a weapon the
    // survivor has.
    EXPECT_FALSE(ChildOf(PopUp(2), "Text")->activeSelf());
    EXPECT_EQ(ah->bulletsValue[1]->text, "5");

    // The empty shotgun slot: the empty picture, its cross, no counter, and no press.
    EXPECT_EQ(PopUp(3)->GetComponent<ash::Image>()->sprite, sprites[0]);
    EXPECT_TRUE(ChildOf(PopUp(3), "Text")->activeSelf());
    EXPECT_EQ(ah->bulletsValue[2]->text, "");
    EXPECT_FALSE(Pressable(PopUp(3)));

    // Pressing the revolver takes it in hand and closes the pop-up.
    PopUp(2)->GetComponent<ash::Button>()->Press();
    // No frame runs after the press: the weapon changes and the pop-up closes within the click
    // itself.
    EXPECT_EQ(player->weapon, PlayerScript::Weapon::Revolver);
    EXPECT_EQ(player->weaponType, "pistol");
    EXPECT_FALSE(gm->weaponButtonsAppeared);
    for (size_t i = 1; i <= 3; ++i) EXPECT_FALSE(PopUp(i)->activeSelf()) << i;
    EXPECT_TRUE(Sounding(Sound().UISounds[3]));  // the weapon click
}

TEST_F(Controls, PopUpButtonsSlideOneAfterAnotherAndLandOnTheirPlaces) {
    player->weapons = {"Fist", "", ""};
    // Twice: the second opening slides from where the first closing left the buttons.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Measured, not assumed, so the check of the first step holds from whatever place the
        // button rests at.
        const float rest1 = PopUpY(1);
        menu->ChangeWeaponButton();
        EXPECT_FLOAT_EQ(PopUpY(1), rest1 + 50.0f);  // the first step comes with the press
        // Button 1 starts with one move because its first step came with the press, before the
        // loop began to count. Index 0 is unused.
        int moves[4] = {0, 1, 0, 0};
        float last[4] = {0, PopUpY(1), PopUpY(2), PopUpY(3)};
        // The limit of 60 frames ends the loop if the slide does not finish, and the ASSERT after
        // it then reports the failure.
        for (int f = 0; f < 60 && !gm->weaponButtonsAppeared; ++f) {
            Frames(1);
            for (size_t i = 1; i <= 3; ++i) {
                const float y = PopUpY(i);
                // A button that stood still this frame is neither counted nor checked.
                if (y == last[i]) continue;
                ++moves[i];
                EXPECT_LE(y, i * 216.0f) << i;
                // One after another: a button moves only once every button before it has landed.
                for (size_t j = 1; j < i; ++j) EXPECT_EQ(PopUpY(j), j * 216.0f) << i << " moved before " << j << " landed";
                last[i] = y;
            }
        }
        ASSERT_TRUE(gm->weaponButtonsAppeared);
        // After a closing, button i rests at (i - 1) * 216 and must reach i * 216: 0 to 216, 216
        // to 432, 432 to 648. The way is equally long for each, so one count of steps fits all
        // three.
        for (size_t i = 1; i <= 3; ++i) {
            EXPECT_EQ(PopUpY(i), i * 216.0f) << i;  // exactly, not a step past
            EXPECT_TRUE(PopUp(i)->activeSelf());
            // 216 units at 3000 units/s, 50 a frame: the first four frames and a short last step.
            EXPECT_EQ(moves[i], 5) << i;
        }
        menu->ChangeWeaponButton();  // the second press closes it
        EXPECT_FALSE(gm->weaponButtonsAppeared);
        // Closing does not slide: the buttons are hidden and back at 0, 216 and 432 at once, ready
        // for the next round.
        for (size_t i = 1; i <= 3; ++i) {
            EXPECT_EQ(PopUpY(i), (i - 1) * 216.0f) << i;
            EXPECT_FALSE(PopUp(i)->activeSelf());
        }
    }
}

TEST_F(Controls, APressOnTheScreenClosesThePopUpAFifthOfASecondLater) {
    menu->ChangeWeaponButton();
    Frames(30);
    ASSERT_TRUE(gm->weaponButtonsAppeared);
    const ash::Vector2 field{540, 1300};  // on the play field, away from every control
    // The delay of 0.2 s is 12 frames. One frame with the pointer down and nine after it make 10,
    // still open; four more make 14, about 0.23 s, and it must be closed.
    ash::Input::PointerButton(0, true, field);
    Frames(1);
    ash::Input::PointerButton(0, false, field);
    Frames(9);  // 0.17 s
    EXPECT_TRUE(gm->weaponButtonsAppeared);
    Frames(4);
    EXPECT_FALSE(gm->weaponButtonsAppeared);
    EXPECT_FALSE(PopUp(3)->activeSelf());
}

// ---- click sounds

struct ClickCase {
    // Becomes the test's suffix, so letters and digits only.
    const char* name;
    const char* button;  // under "Canvas"
    size_t sound;        // UISounds index
};

class ClickSound : public Controls, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickSound, TheCanvasButtonClicks) {
    // Found on the canvas and pressed as a button, so the test covers the wiring from button to
    // sound and not just the handler.
    ash::Transform* t = ash::GameObject::Find("Canvas")->transform()->Find(GetParam().button);
    ASSERT_TRUE(t);
    t->gameObject()->GetComponent<ash::Button>()->Press();
    EXPECT_TRUE(Sounding(Sound().UISounds[GetParam().sound]));
}

// Restart and shop share sound 1, while the pause menu and weapon buttons have their own.
INSTANTIATE_TEST_SUITE_P(Buttons, ClickSound,
                         ::testing::Values(ClickCase{"MainMenu", "MainMenuButton", 0}, ClickCase{"Restart", "RestartMenuButton", 1},
                                           ClickCase{"Shop", "ShopMenuButton", 1}, ClickCase{"Weapon", "WeaponButton", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, ClickSoundsPlayAtTheirVolumes) {
    auto* audio = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
    auto* out = dynamic_cast<ash::SilentAudioBackend*>(&audio->backend());
    ASSERT_TRUE(out);
    // Gives the gain of the voice that plays `clip`, or -1 when none does. No real gain is
    // negative, so a missing sound fails the comparison.
    auto gainOf = [&](const ash::AudioClipPtr& clip) {
        for (const auto& [id, v] : out->voices())
            if (v.clip == clip) return v.params.gain;
        return -1.0f;
    };
    // All four start without a frame between them; they stay distinguishable because each uses a
    // different clip.
    menu->MainMenuButtonSound();
    menu->ButtonClickSound();
    menu->SliderClickSound();
    menu->WeaponClickSound();
    // Gains are expected relative to the master volume: at a master of 0.5 the button click would
    // have to come out at 0.3.
    const float master = Sound().masterSoundVolume;
    EXPECT_NEAR(gainOf(Sound().UISounds[0]), master * 1.0f, 1e-4f);
    EXPECT_NEAR(gainOf(Sound().UISounds[1]), master * 0.6f, 1e-4f);
    EXPECT_NEAR(gainOf(Sound().UISounds[2]), master * 1.0f, 1e-4f);
    EXPECT_NEAR(gainOf(Sound().UISounds[3]), master * 1.0f, 1e-4f);
}

// ---- light toggle

struct LightCase {
    const char* name;
    int lightSourceNum;  // 0 a lighter, 1 a flashlight
    // The toggle's state before and after the tap under test.
    bool from, to;
    bool silent;         // noToggleSound
    int sound;           // toggleSounds index heard, -1 none
};

class LightToggle : public Controls, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightToggle, SwitchesTheLightWithItsSoundAndNoise) {
    const LightCase& c = GetParam();
    player->lightSourceNum = c.lightSourceNum;
    // Puts the case's light source in the survivor's hands by itself, whichever one the level gave
    // him.
    for (auto& l : player->lightSourceObjs) l->SetActive(false);
    player->lightSource = player->lightSourceObjs[static_cast<size_t>(c.lightSourceNum)];
    player->lightSource->SetActive(true);
    // Muted while the starting state is set. Going to the opposite of `from` first makes the
    // second call a real change, whatever the toggle showed before.
    menu->noToggleSound = true;
    TheLightToggle()->SetIsOn(!c.from);
    TheLightToggle()->SetIsOn(c.from);
    menu->noToggleSound = c.silent;
    // 90 frames are 1.5 s. The two checks that follow prove a silent start, so whatever is heard
    // or shown later comes from the tap.
    Frames(90);  // earlier sounds and noise gone
    ASSERT_EQ(VoiceCount(), 0u);
    ASSERT_FLOAT_EQ(NoiseBar(), 0.0f);

    TheLightToggle()->SetIsOn(c.to);  // as a tap on the toggle does
    EXPECT_EQ(Light()->activeSelf(), c.to);
    EXPECT_EQ(player->isLightSourceOn, c.to);
    ash::Color tint = ah->lightSourceToggleObj->GetComponent<ash::Image>()->color;
    // The toggle's picture is dimmed to 0.8 while the light is off.
    EXPECT_FLOAT_EQ(tint.r, c.to ? 1.0f : 0.8f);
    if (c.sound < 0) {
        EXPECT_EQ(VoiceCount(), 0u);
        EXPECT_FLOAT_EQ(NoiseBar(), 0.0f);
    } else {
        EXPECT_TRUE(Sounding(Sound().toggleSounds[static_cast<size_t>(c.sound)]));
        // The bar is full at 1.8, so a noise of 0.6 fills a third of it.
        EXPECT_NEAR(NoiseBar(), 0.6f / 1.8f, 1e-4f);  // a noise of 0.6 at the survivor
    }
}

// The lighter is heard only when struck, with sound 2; the flashlight clicks with sound 0 both
// ways. With the silent flag the light still switches, but without sound or noise.
INSTANTIATE_TEST_SUITE_P(Cases, LightToggle,
                         ::testing::Values(LightCase{"LighterStruck", 0, false, true, false, 2},
                                           LightCase{"LighterPutOut", 0, true, false, false, -1},
                                           LightCase{"FlashlightOff", 1, true, false, false, 0},
                                           LightCase{"FlashlightOn", 1, false, true, false, 0},
                                           LightCase{"LighterStruckSilently", 0, false, true, true, -1},
                                           LightCase{"FlashlightOffSilently", 1, true, false, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- no-run toggle

TEST_F(Controls, NoRunMakesTheSurvivorWalkAndChangesTheStick) {
    auto* stick = ah->joystickObj->GetComponent<ash::Image>();
    auto* background = ChildOf(ah->noRunToggleObj.Get(), "Background")->GetComponent<ash::Image>();
    // The survivor must start with running allowed, or the first switch would prove nothing.
    ASSERT_FALSE(player->noRun);

    TheNoRunToggle()->SetIsOn(true);
    EXPECT_TRUE(player->noRun);
    // Sprite 0 is the stick's background for walking only, sprite 1 the usual one.
    EXPECT_EQ(stick->sprite, ah->joystickBackgroundSprites[0]);
    EXPECT_FLOAT_EQ(background->color.g, 0.61f);
    EXPECT_TRUE(Sounding(Sound().speachSounds[1]));  // Jason's "easy"
    // The stick pushed all the way only walks.
    ash::Input::SetStickOverride(true, {0, 1});
    // Gives the survivor and his animator time to answer the stick before the flags are read.
    Seconds(0.5f);
    EXPECT_FALSE(player->anim->GetBool("isRunning"));
    EXPECT_TRUE(player->anim->GetBool("isWalking"));

    TheNoRunToggle()->SetIsOn(false);
    EXPECT_FALSE(player->noRun);
    EXPECT_EQ(stick->sprite, ah->joystickBackgroundSprites[1]);
    EXPECT_FLOAT_EQ(background->color.g, 1.0f);
    EXPECT_TRUE(Sounding(Sound().UISounds[2]));
    // The stick is still held at full by the override, so lifting the restriction is enough to
    // make him run.
    Seconds(0.3f);
    EXPECT_TRUE(player->anim->GetBool("isRunning"));
}

TEST_F(Controls, TapsOnTheTogglesSwitchThem) {
    // Presses at the middle of the object, halfway between two opposite corners. Press and release
    // fall in different frames, so that the interface sees both as separate events.
    auto tap = [this](ash::GameObject* g) {
        ash::Vector2 c[4];
        g->GetComponent<ash::RectTransform>()->GetScreenCorners(c);
        const ash::Vector2 at = (c[0] + c[2]) * 0.5f;
        ash::Input::PointerButton(0, true, at);
        Frames(1);
        ash::Input::PointerButton(0, false, at);
        Frames(1);
    };
    tap(ah->noRunToggleObj.Get());
    EXPECT_TRUE(player->noRun);
    // The second tap is expected to put the light out, so it must be burning first.
    ASSERT_TRUE(player->isLightSourceOn);
    tap(ah->lightSourceToggleObj.Get());
    EXPECT_FALSE(player->isLightSourceOn);
    EXPECT_FALSE(Light()->activeSelf());
}

// ---- alcohol

TEST_F(Controls, DrinkingLocksTheControlsThenGivesCriticalBlowsAndArmour) {
    // Having the drink and showing its button are separate states, so the test sets both by hand.
    gm->isAlcohol = true;
    ah->alcoholButtonObj->SetActive(true);
    ah->alcoholButtonObj->GetComponent<ash::Button>()->Press();
    // Everything here holds straight after the press, with no frame in between: the drink is spent
    // and the controls are locked before the survivor starts to swallow.
    EXPECT_TRUE(gm->disableInput);
    EXPECT_TRUE(gm->drinkingAlcohol);
    EXPECT_FALSE(gm->isAlcohol);
    EXPECT_FALSE(ah->alcoholButtonObj->activeSelf());
    EXPECT_FALSE(Pressable(ah->attackButtonObj.Get()));
    EXPECT_FALSE(ah->joystickObj->GetComponent<ash::FixedJoystick>()->enabled());

    // The waits add up to 0.52 s, 7.52 s and 7.77 s after the press, so the effect has to arrive
    // between the last two.
    Seconds(0.52f);
    EXPECT_TRUE(Sounding(Sound().drinkingSounds[0]));  // a man's swig
    Seconds(7.0f);
    EXPECT_FALSE(player->usedAlcohol);  // 7.52 s: still drinking
    EXPECT_TRUE(PopupTexts().empty());
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(player->critChance, 1.0f);
    EXPECT_FLOAT_EQ(player->protection, 10.0f);
    EXPECT_TRUE(player->usedAlcohol);
    EXPECT_FALSE(gm->drinkingAlcohol);
    // The lock has to be lifted in full: input, menu state, attack button and stick.
    EXPECT_FALSE(gm->disableInput);
    EXPECT_FALSE(gm->isMenu);
    EXPECT_TRUE(Pressable(ah->attackButtonObj.Get()));
    EXPECT_TRUE(ah->joystickObj->GetComponent<ash::FixedJoystick>()->enabled());
    std::vector<std::string> popups = PopupTexts();
    // Exactly one popup, so a blessing given twice would be noticed.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], game::Txt("Speech/Superpower") + "\n100% " + game::Txt("Speech/Crit"));
}

// The parameter is the number of seconds between the press and the attack.
class DrinkingAttacked : public Controls, public ::testing::WithParamInterface<float> {};

TEST_P(DrinkingAttacked, AnAttackWhileDrinkingGivesUp) {
    gm->isAlcohol = true;
    ah->alcoholButtonObj->SetActive(true);
    ah->alcoholButtonObj->GetComponent<ash::Button>()->Press();
    // Taken after the press, to show that the chance is neither raised nor left changed by a
    // broken-off drink.
    const float before = player->critChance;
    Seconds(GetParam());
    player->attacked = true;  // a zombie grabs the survivor
    Frames(1);
    EXPECT_FALSE(Sounding(Sound().drinkingSounds[0]));
    // Longer than a full drink takes, so an effect that was merely delayed would have shown up by
    // now.
    Seconds(8.0f);
    EXPECT_FLOAT_EQ(player->critChance, before);
    EXPECT_FALSE(player->usedAlcohol);
    EXPECT_TRUE(PopupTexts().empty());
    EXPECT_FALSE(gm->isAlcohol);  // the drink is gone all the same
}

// 0.3 s falls before the swig is due to sound, and 3 s falls in the middle of the drink.
INSTANTIATE_TEST_SUITE_P(Moments, DrinkingAttacked, ::testing::Values(0.3f, 3.0f));

// Each obstacle is tried alone: the grab is cleared before input is switched off. Unlike a drink
// that is broken off, a refused one stays with the survivor.
TEST_F(Controls, NoDrinkWhileGrabbedOrWhileInputIsOff) {
    gm->isAlcohol = true;
    player->attacked = true;
    ah->alcoholButtonObj->GetComponent<ash::Button>()->Press();
    EXPECT_FALSE(gm->drinkingAlcohol);
    player->attacked = false;
    gm->disableInput = true;
    ah->alcoholButtonObj->GetComponent<ash::Button>()->Press();
    EXPECT_FALSE(gm->drinkingAlcohol);
    EXPECT_TRUE(gm->isAlcohol);
}

// ---- switching survivors

TEST_F(Controls, SwitchingGivesTheOtherSurvivorTheControlsAndMarksTheOneLeft) {
    ash::GameObject* jason = player->gameObject();
    player->cola = 3;
    // The second survivor is a copy of the first, so it has a PlayerScript of its own with the
    // same values until they are changed below.
    ash::GameObject* emilyObj = ash::Instantiate(*jason, jason->transform()->parent());
    emilyObj->name = "PlayerEmily";
    emilyObj->transform()->SetPosition(jason->transform()->position() + ash::Vector3{2, 0, 0});
    auto* emily = emilyObj->GetComponent<PlayerScript>();
    // Her cans and her walking habit are made to differ from his, so that the cola button and the
    // toggle show whose values the controls follow.
    emily->cola = 0;
    emily->notControlled = true;
    emily->noRun = true;
    Frames(1);

    menu->SwitchPlayers(emilyObj, true, true);
    EXPECT_EQ(gm->player.Get(), emilyObj);
    EXPECT_FALSE(emily->notControlled);
    EXPECT_FALSE(ah->throwColaButtonObj->activeSelf());  // she carries no cola
    // The toggle takes over the new survivor's setting instead of forcing the old one on her.
    EXPECT_TRUE(TheNoRunToggle()->isOn());
    EXPECT_EQ(ah->joystickObj->GetComponent<ash::Image>()->sprite, ah->joystickBackgroundSprites[0]);
    EXPECT_TRUE(Sounding(Sound().speachSounds[3]));  // the voice of the switch (the copy keeps Jason's)
    // The marker over the survivor left behind, in the dark.
    ash::GameObject* marker = gm->greenTarget.Get();
    ASSERT_TRUE(marker);
    // The marker hangs on the survivor left behind, so it moves with him.
    EXPECT_EQ(marker->transform()->parent(), jason->transform());
    EXPECT_NEAR(marker->transform()->position().y, 1.72f, 1e-4f);
    EXPECT_TRUE(marker->activeInHierarchy());
    // The ring around the survivor taking over is temporary: it is there right after the switch
    // and must be gone 2.1 s later.
    ash::GameObject* ring = ash::GameObject::Find("SwitchRing(Clone)");
    ASSERT_TRUE(ring);
    EXPECT_NEAR(ring->transform()->position().y, emilyObj->transform()->position().y + 1.0f, 1e-4f);
    Seconds(2.1f);
    EXPECT_FALSE(ash::GameObject::Find("SwitchRing(Clone)"));

    // Back to Jason: his cans come back on the button, the old marker goes.
    player->notControlled = true;
    // This form takes a character's name instead of an object and has to find the same Jason as
    // before.
    menu->SwitchPlayers("Characters/PlayerJason", true, false);
    EXPECT_EQ(gm->player.Get(), jason);
    EXPECT_TRUE(ah->throwColaButtonObj->activeSelf());
    EXPECT_EQ(ChildOf(ah->throwColaButtonObj.Get(), "ColaValue")->GetComponent<ash::Text>()->text, "3");
    // One frame for the old marker to go and the new one to be in place.
    Frames(1);
    // The old marker may no longer exist, so its address is compared and not used.
    EXPECT_FALSE(marker == gm->greenTarget.Get());
    ASSERT_TRUE(gm->greenTarget);
    EXPECT_EQ(gm->greenTarget->transform()->parent(), emilyObj->transform());
    // Jason's own setting was left alone while Emily was steered.
    EXPECT_FALSE(TheNoRunToggle()->isOn());
}

// ---- which controls take presses

enum class Steered { LivingHuman, DeadHuman, Zombie };

class ButtonsActive : public Controls, public ::testing::WithParamInterface<Steered> {};

// Runs the same off and on sequence for three kinds of steered character; `touched` says whether
// the survivor's own controls should follow.
TEST_P(ButtonsActive, OnlyALivingHumanGetsHisControlsSwitched) {
    gm->isAlcohol = true;
    player->cola = 2;
    if (GetParam() == Steered::DeadHuman) player->isDead = true;
    // A bare object with the zombie tag and no PlayerScript, so the menu has to decide without
    // one.
    if (GetParam() == Steered::Zombie) {
        ash::GameObject* z = ash::GameObject::Create("Zombie");
        z->tag = "zombie";
        gm->player = z;
    }
    const bool touched = GetParam() == Steered::LivingHuman;
    // The controls that belong to the survivor. The pause and restart buttons are not among them,
    // as they must switch whoever is steered.
    std::vector<ash::GameObject*> own = {ah->equipmentMenuButton.Get(), ah->shopMenuButton.Get(),
                                         ah->alcoholButtonObj.Get(),    ah->attackButtonObj.Get(),
                                         ah->weaponButtonObjs[0].Get(), ah->throwColaButtonObj.Get(),
                                         ah->lightSourceToggleObj.Get(), ah->noRunToggleObj.Get()};
    menu->SetButtonsActive(false);
    EXPECT_TRUE(gm->isMenu);
    EXPECT_FALSE(Pressable(ah->mainMenuButton.Get()));
    EXPECT_FALSE(Pressable(ah->restartMenuButton.Get()));
    // For a dead human or a zombie these must stay as they were, which is pressable.
    for (ash::GameObject* g : own) EXPECT_EQ(Pressable(g), !touched) << g->name;
    EXPECT_EQ(ah->joystickObj->GetComponent<ash::FixedJoystick>()->enabled(), !touched);

    // Switching on ends in the same state for all three: what was off returns, and what was left
    // alone is still on.
    menu->SetButtonsActive(true);
    EXPECT_FALSE(gm->isMenu);
    EXPECT_TRUE(Pressable(ah->mainMenuButton.Get()));
    for (ash::GameObject* g : own) EXPECT_TRUE(Pressable(g)) << g->name;
    EXPECT_TRUE(ah->joystickObj->GetComponent<ash::FixedJoystick>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Characters, ButtonsActive,
                         ::testing::Values(Steered::LivingHuman, Steered::DeadHuman, Steered::Zombie));

}  // namespace
