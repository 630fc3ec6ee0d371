/*
 * Plays the pause menu in a real level by pressing its controls, and checks what each setting
 * changes at once, what is stored and what a restart brings back. Press sends the press to a
 * control by its path and runs a frame. Tests that restart first leave the menu, by closing it or
 * by its exit button, since RestartProgram drops whatever was not flushed to disk. It also resets
 * the engine and starts the level anew: gm, ah, menu and player are renewed, but any other pointer
 * into the level has to be fetched again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameSettings.h"
#include "game/humans/FightRecord.h"
#include "game/persistence/PrefKeys.h"
#include "game/zombies/ZombieScript.h"
#include "tests/game/ui/MenuFixture.h"

namespace menutest {
namespace {

using game::SoundManager;
namespace PrefKeys = game::PrefKeys;

class PauseMenu : public MenuRun {
protected:
    // A failed ASSERT in a helper ends the helper and not the calling test, so checks that follow
    // in the test still run and may fail as well.
    void Open() {
        Press("Canvas/MainMenuButton");
        ASSERT_TRUE(Shown("Canvas/MainMenu"));
    }
    // Goes through the menu's own button, so that the code that stores the settings on closing
    // runs as it does for a player.
    void Close() { Press("Canvas/MainMenu/CloseButton"); }
    static ash::Toggle* ToggleAt(const std::string& path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        return g ? g->GetComponent<ash::Toggle>() : nullptr;
    }
    // The gain the output gives the music source's clip now, or -1 when it does not sound.
    static float MusicGain() {
        // Reads the gain from the silent backend's list of voices, which shows what would really
        // be heard and not just what the manager has noted. The voice is found by its clip, so
        // another source playing the same clip would match too. Without that backend, a music
        // source or such a voice the result is -1, which no check here expects.
        auto* audio = ash::Engine::Get().FindSubsystem<ash::AudioSystem>();
        auto* out = audio ? dynamic_cast<ash::SilentAudioBackend*>(&audio->backend()) : nullptr;
        SoundManager* sm = SoundManager::instance();
        if (!out || !sm || !sm->musicSource) return -1;
        for (const auto& [id, v] : out->voices())
            if (v.clip == sm->musicSource->clip()) return v.params.gain;
        return -1;
    }
};

TEST_F(PauseMenu, OpeningStopsTheGameAndClosingGivesItBack) {
    Open();
    // Opening changes the time scale, the input lock, triggersOn and the attack button. All four
    // are checked again after Resume, since one left behind would keep the level frozen or its
    // controls dead.
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    EXPECT_TRUE(gm->disableInput);
    EXPECT_TRUE(menu->triggersOn);
    EXPECT_FALSE(ah->attackButtonObj->GetComponent<ash::Selectable>()->interactable);
    // Not signed in: no game-services buttons.
    EXPECT_FALSE(Shown("Canvas/MainMenu/GoogleButton"));
    EXPECT_FALSE(Shown("Canvas/MainMenu/ShowAchievementsButton"));
    EXPECT_FALSE(Shown("Canvas/MainMenu/ShowLBButton"));
    Press("Canvas/MainMenu/ResumeButton");
    EXPECT_FALSE(Shown("Canvas/MainMenu"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
    EXPECT_FALSE(menu->triggersOn);
    EXPECT_TRUE(ah->attackButtonObj->GetComponent<ash::Selectable>()->interactable);
}

TEST_F(PauseMenu, SlidersSetWhatPlaysShowTheMutedMarksAndAreKeptWhenTheMenuCloses) {
    SoundManager* sm = SoundManager::instance();
    ASSERT_TRUE(sm && sm->musicSource);
    // A slider moved while the menu is shut (triggersOn clear) changes nothing.
    ah->soundSlider->SetValue(0.9f);
    // Still the volume from before the slider moved, although the slider itself now stands at 0.9.
    EXPECT_FLOAT_EQ(sm->masterSoundVolume, 0.5f);

    Open();
    // The first track is played at full share, so the gain below equals the slider: 1.0 * 0.25 =
    // 0.25. It also differs from the menu's track, musicSounds[1], which makes the later change of
    // clip visible.
    sm->PlayMusic(1.0f, sm->musicSounds[0]);
    Frames(1);
    ah->musicSlider->SetValue(0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(sm->masterMusicVolume, 0.25f);
    EXPECT_NEAR(MusicGain(), 0.25f, 1e-4);
    EXPECT_FALSE(ah->musicForbidObj->activeSelf());

    // Music at 0 shows its mark and leaves the source alone.
    ah->musicSlider->SetValue(0.0f);
    EXPECT_TRUE(ah->musicForbidObj->activeSelf());
    // Stopped by hand, because the next step needs a silent source: only then does raising the
    // slider show the menu's own music starting.
    sm->musicSource->Stop();
    // Raised again with nothing playing, the menu's music starts at 0.4 of the volume.
    ah->musicSlider->SetValue(0.5f);
    Frames(1);
    EXPECT_FALSE(ah->musicForbidObj->activeSelf());
    EXPECT_EQ(sm->musicSource->clip(), sm->musicSounds[1]);
    // The share of the track is multiplied by the music volume: 0.5 * 0.4 = 0.2.
    EXPECT_NEAR(MusicGain(), 0.5f * 0.4f, 1e-4);

    ah->soundSlider->SetValue(0.0f);
    EXPECT_TRUE(ah->soundForbidObj->activeSelf());
    EXPECT_FLOAT_EQ(sm->masterSoundVolume, 0.0f);
    // Moving a slider acts on the sound at once but stores nothing yet; the value reaches the
    // preferences when the menu closes.
    EXPECT_FALSE(PrefKeys::soundVol.Has());
    Close();
    EXPECT_FLOAT_EQ(PrefKeys::soundVol.Get(), 0.0f);
    // What is kept is the slider's 0.5 and not the 0.2 at which the track sounds.
    EXPECT_FLOAT_EQ(PrefKeys::musicVol.Get(), 0.5f);

    // Kept on disk: the next run starts muted, and the menu opens showing the mark.
    RestartProgram();
    // The manager is asked for again, as `sm` belongs to the level from before the restart.
    EXPECT_FLOAT_EQ(SoundManager::instance()->masterSoundVolume, 0.0f);
    Open();
    EXPECT_TRUE(ah->soundForbidObj->activeSelf());
    EXPECT_FALSE(ah->musicForbidObj->activeSelf());
    EXPECT_FLOAT_EQ(ah->soundSlider->value(), 0.0f);
    // The picture beside a volume silences it and gives it back.
    Press("Canvas/MainMenu/Music/Image");
    // The first press mutes and the second brings back the earlier 0.5, so the picture has to
    // remember the volume it silenced.
    EXPECT_FLOAT_EQ(SoundManager::instance()->masterMusicVolume, 0.0f);
    EXPECT_TRUE(ah->musicForbidObj->activeSelf());
    Press("Canvas/MainMenu/Music/Image");
    EXPECT_FLOAT_EQ(SoundManager::instance()->masterMusicVolume, 0.5f);
    EXPECT_FALSE(ah->musicForbidObj->activeSelf());
}

TEST_F(PauseMenu, HandToggleMirrorsTheControlsAndSurvivesARestart) {
    const char* controls[] = {"Canvas/AttackButton", "Canvas/AttackArrow", "Canvas/ThrowColaButton",
                              "Canvas/LightSourceToggle", "Canvas/WeaponButton", "Canvas/NoRunToggle"};
    // Found below the canvas, as some are hidden on this level.
    auto place = [&](size_t i) {
        // substr(7) cuts off "Canvas/", so "Canvas/AttackButton" is looked up as "AttackButton"
        // below the root. `menu` is read at each call, which keeps this lambda usable after
        // RestartProgram has renewed it.
        return menu->transform()->root()->Find(std::string(controls[i]).substr(7))->gameObject()->GetComponent<ash::RectTransform>();
    };
    // Plain numbers are kept and not pointers, so they can still be compared after the restart has
    // replaced the controls.
    std::vector<float> x, anchor;
    for (size_t i = 0; i < std::size(controls); ++i) {
        x.push_back(place(i)->anchoredPosition.x);
        anchor.push_back(place(i)->anchorMin.x);
    }
    Open();
    Press("Canvas/MainMenu/ChooseHand/Toggle");
    ASSERT_TRUE(ah->chooseHandToggle->isOn());
    for (size_t i = 0; i < std::size(controls); ++i) {
        // Mirroring needs both halves, the anchor and the offset: a control anchored at 1 with x =
        // -100 goes to anchor 0 with x = 100. Changing only one of them would push it off its edge
        // or out of the screen.
        EXPECT_FLOAT_EQ(place(i)->anchoredPosition.x, -x[i]) << controls[i];
        EXPECT_FLOAT_EQ(place(i)->anchorMin.x, 1.0f - anchor[i]) << controls[i];
    }
    // The arrow is also turned half round, so that it points the other way on its new side.
    EXPECT_NEAR(ah->attackArrowObj->transform()->localEulerAngles().y, 180.0f, 0.01f);
    // The attack button now sits at the left edge of the screen.
    EXPECT_LT(place(0)->anchorMin.x, 0.5f);
    Close();
    EXPECT_EQ(PrefKeys::isLeftHanded.Get(), 1);

    RestartProgram();
    EXPECT_TRUE(ah->chooseHandToggle->isOn());
    // The stored choice must be applied exactly once to the new controls; a second mirroring would
    // put them back at x[i].
    for (size_t i = 0; i < std::size(controls); ++i) EXPECT_FLOAT_EQ(place(i)->anchoredPosition.x, -x[i]) << controls[i];
    // Switched back, every control returns to its first place.
    Open();
    Press("Canvas/MainMenu/ChooseHand/Toggle");
    for (size_t i = 0; i < std::size(controls); ++i) {
        EXPECT_FLOAT_EQ(place(i)->anchoredPosition.x, x[i]) << controls[i];
        EXPECT_FLOAT_EQ(place(i)->anchorMin.x, anchor[i]) << controls[i];
    }
}

TEST_F(PauseMenu, LanguageButtonChangesMenuAndHeadsUpTextsAtOnceAndIsRemembered) {
    EXPECT_EQ(TextAt("Canvas/LevelText/Caption"), "LEVEL");
    Open();
    EXPECT_EQ(TextAt("Canvas/MainMenu/Title"), "Paused");
    Press("Canvas/MainMenu/MoreButton");
    Press("Canvas/MainMenu/More/Language1");
    EXPECT_EQ(game::Localization::CurrentLanguage(), "Russian");
    EXPECT_EQ(TextAt("Canvas/MainMenu/More/Title"), "Язык и экран");
    EXPECT_EQ(TextAt("Canvas/MainMenu/More/Fullscreen/Label"), "Полный экран");
    EXPECT_EQ(TextAt("Canvas/LevelText/Caption"), "УРОВЕНЬ");
    Press("Canvas/MainMenu/More/BackButton");
    EXPECT_EQ(TextAt("Canvas/MainMenu/Title"), "Пауза");
    EXPECT_EQ(TextAt("Canvas/MainMenu/Music/Caption"), "Музыка");
    EXPECT_EQ(TextAt("Canvas/MainMenu/ResumeButton/Text"), "Продолжить");
    // Hidden menus follow too, by the time they show.
    Close();
    // The shop was hidden while the language changed, so its texts show whether a menu catches up
    // when it opens.
    Press("Canvas/ShopMenuButton");
    EXPECT_EQ(TextAt("Canvas/ShopMenu/Title"), "Магазин");
    EXPECT_EQ(TextAt("Canvas/ShopMenu/Scroll/Panel/SWATHelmet/Name"), "Шлем спецназа");

    RestartProgram();
    // RestartProgram chooses the language with an empty command line, so the stored one is used,
    // as in an ordinary start.
    EXPECT_EQ(game::Localization::CurrentLanguage(), "Russian");
    EXPECT_EQ(TextAt("Canvas/LevelText/Caption"), "УРОВЕНЬ");
    Open();
    Press("Canvas/MainMenu/MoreButton");
    Press("Canvas/MainMenu/More/Language6");
    EXPECT_EQ(TextAt("Canvas/MainMenu/More/LargeText/Label"), "大きな文字");
    EXPECT_EQ(TextAt("Canvas/LevelText/Caption"), "レベル");
}

TEST_F(PauseMenu, LowPerformanceMakesTheEffectsCheaperAndDrivesTheZombieLimits) {
    ash::ParticleSystem* blood = ah->bloodSplatterParticle->GetComponentInChildren<ash::ParticleSystem>(true);
    ASSERT_TRUE(blood);
    const int full = blood->burstCount;
    EXPECT_FALSE(game::FightRecord::Get().LowPerformance());
    Open();
    Press("Canvas/MainMenu/LowPerformance/Toggle");
    // Integer division: a burst of 25 particles would become 12.
    EXPECT_EQ(blood->burstCount, full / 2);
    EXPECT_TRUE(game::FightRecord::Get().LowPerformance());
    // With more than three zombies about, a risen one stays where it rose.
    EXPECT_TRUE(game::ZombieScript::RisesIdle(game::LightMode::lit, false, game::FightRecord::Get().LowPerformance(), 4));
    Close();
    EXPECT_EQ(PrefKeys::isLowPerformance.Get(), 1);

    RestartProgram();
    // The particle system belongs to the level, so the pointer from before the restart must not be
    // used any more.
    blood = ah->bloodSplatterParticle->GetComponentInChildren<ash::ParticleSystem>(true);
    EXPECT_TRUE(ah->lowPerformanceToggle->isOn());
    EXPECT_EQ(blood->burstCount, full / 2);
    Open();
    Press("Canvas/MainMenu/LowPerformance/Toggle");
    // The exact first count has to return even though this run began with the halved one. Doubling
    // would not do for odd counts: 25 halves to 12, and 12 * 2 is 24.
    EXPECT_EQ(blood->burstCount, full);
    // The same question with the same four zombies as above, so only the setting can account for
    // the other answer.
    EXPECT_FALSE(game::ZombieScript::RisesIdle(game::LightMode::lit, false, game::FightRecord::Get().LowPerformance(), 4));
}

TEST_F(PauseMenu, NoiseBarAndHelpSwitchesAreKept) {
    Open();
    Press("Canvas/MainMenu/TurnOffNoiseBar/Toggle");
    EXPECT_FALSE(ah->noiseBarObj->activeSelf());
    Press("Canvas/MainMenu/TurnOffHelp/Toggle");
    Close();
    // Both settings are stored in the negative: 1 means that the bar is hidden and that help is
    // off.
    EXPECT_EQ(PrefKeys::isTurnOffNoiseBar.Get(), 1);
    EXPECT_EQ(PrefKeys::isHelpOff.Get(), 1);
    RestartProgram();
    EXPECT_FALSE(ah->noiseBarObj->activeSelf());
    Open();
    EXPECT_TRUE(ah->turnOffHelpToggle->isOn());
}

TEST_F(PauseMenu, StoreButtonsOpenOnlyTheirSettingsAddresses) {
    std::vector<std::string> opened;
    // Records the addresses in place of opening a browser.
    ash::Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Open();
    Press("Canvas/MainMenu/QuillmarkButton");
    Press("Canvas/MainMenu/PebbletonButton");
    // The opener refers to the local `opened`, so it has to be taken out before the test ends.
    ash::Application::SetUrlOpener(nullptr);
    // Comparing whole vectors checks the order as well, and that nothing else was opened.
    EXPECT_EQ(opened, (std::vector<std::string>{game::GameSettings::Text("links", "quillmarkStorePage"),
                                                game::GameSettings::Text("links", "pebbletonStorePage")}));
    EXPECT_EQ(opened[0], "https://store.example.com/quillmark");
}

TEST_F(PauseMenu, ExitKeepsTheSettingsAndQuitsAfterTheClick) {
    Open();
    Press("Canvas/MainMenu/TurnOffHelp/Toggle");
    Press("Canvas/MainMenu/ExitGameButton");
    // Time runs again at once, but the program quits only a moment later, within the 0.9 seconds
    // that follow.
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(ash::Application::quitRequested());
    Seconds(0.9f);
    EXPECT_TRUE(ash::Application::quitRequested());
    // The request is held outside the level and would otherwise still stand when the program
    // starts again.
    ash::Application::ClearQuit();
    RestartProgram();
    // The restart keeps only what was flushed, so this value shows that the exit button saves
    // without the menu being closed first.
    EXPECT_EQ(PrefKeys::isHelpOff.Get(), 1);
}

TEST_F(PauseMenu, EscapeOpensAndClosesTheMenuAndFocusLossPauses) {
    auto escape = [&] {
        // Press and release each get a frame of their own, so that every call counts as a new key
        // press.
        ash::Input::KeyEvent("escape", true);
        Frames(1);
        ash::Input::KeyEvent("escape", false);
        Frames(1);
    };
    escape();
    EXPECT_TRUE(Shown("Canvas/MainMenu"));
    Press("Canvas/MainMenu/MoreButton");
    escape();  // back from the second page first
    EXPECT_FALSE(Shown("Canvas/MainMenu/More"));
    EXPECT_TRUE(Shown("Canvas/MainMenu"));
    escape();
    EXPECT_FALSE(Shown("Canvas/MainMenu"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    // Opened and shut once more, which leaves the menu closed for the focus checks below.
    escape();
    escape();

    // Losing the window's focus pauses (on by default) ...
    ash::Engine::Get().SetApplicationPaused(true);
    // The focus is back here, yet the menu must still be open: its return alone does not resume
    // the game.
    ash::Engine::Get().SetApplicationPaused(false);
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/MainMenu"));
    Press("Canvas/MainMenu/MoreButton");
    Press("Canvas/MainMenu/More/PauseOnFocusLoss/Toggle");
    Close();
    EXPECT_EQ(PrefKeys::desktopPauseOnFocusLoss.Get(), 0);
    // ... unless switched off.
    ash::Engine::Get().SetApplicationPaused(true);
    ash::Engine::Get().SetApplicationPaused(false);
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/MainMenu"));
}

TEST_F(PauseMenu, KeyboardMovesAFrameThroughTheMenuAndPressesWhatItFrames) {
    auto key = [&](const char* k) {
        ash::Input::KeyEvent(k, true);
        Frames(1);
        ash::Input::KeyEvent(k, false);
        Frames(1);
    };
    // The control that carries the keyboard's frame.
    auto framed = [&]() -> std::string {
        for (auto* sel : ah->mainMenuObj->GetComponentsInChildren<ash::Selectable>())
            if (auto* f = sel->transform()->Find("MenuFocus"); f && f->gameObject()->activeSelf()) return sel->gameObject()->name;
        // An empty name means that no control carries the frame.
        return "";
    };
    key("escape");
    ASSERT_TRUE(Shown("Canvas/MainMenu"));
    key("tab");  // the frame shows on the first control: the Keys button at the top left
    EXPECT_EQ(framed(), "KeysButton");
    // Find passes over hidden objects, so it succeeds only when the slider's own frame shows. The
    // limit of six stops the loop if the frame never gets there, and the ASSERT below then reports
    // it.
    for (int i = 0; i < 6 && !ash::GameObject::Find("Canvas/MainMenu/Music/Slider/MenuFocus"); ++i) key("tab");
    ASSERT_TRUE(ash::GameObject::Find("Canvas/MainMenu/Music/Slider/MenuFocus"));
    key("left");
    EXPECT_NEAR(SoundManager::instance()->masterMusicVolume, 0.9f, 1e-4);
    // Up from the first control wraps round to the last: Resume.
    for (int i = 0; i < 20 && framed() != "KeysButton"; ++i) key("up");
    // The loop before stops on the first control, so this one step is the one that wraps round.
    key("up");
    EXPECT_EQ(framed(), "ResumeButton");
    key("return");
    EXPECT_FALSE(Shown("Canvas/MainMenu"));
    // Resume stores the volume just as the close button does.
    EXPECT_FLOAT_EQ(PrefKeys::musicVol.Get(), 0.9f);
}

TEST_F(PauseMenu, DesktopSettingsTakeEffectAndAreKeptUnderTheirOwnKeys) {
    Open();
    Press("Canvas/MainMenu/MoreButton");
    Press("Canvas/MainMenu/More/Fullscreen/Toggle");
    EXPECT_TRUE(ash::Application::fullscreen());
    Press("Canvas/MainMenu/More/LargeText/Toggle");
    EXPECT_FLOAT_EQ(ash::Text::sizeScale(), 1.5f);
    Frames(1);
    // A label grows where its box holds it.
    ash::Text* title = ash::GameObject::Find("Canvas/MainMenu/More/Fullscreen/Label")->GetComponent<ash::Text>();
    EXPECT_GT(title->usedFontSize(), 40);
    Press("Canvas/MainMenu/More/BackButton");
    auto* master = ash::GameObject::Find("Canvas/MainMenu/Master/Slider")->GetComponent<ash::Slider>();
    master->SetValue(0.5f);
    // The master slider sets the gain of the whole audio system, apart from the manager's own
    // sound and music volumes.
    EXPECT_FLOAT_EQ(ash::Engine::Get().FindSubsystem<ash::AudioSystem>()->masterGain(), 0.5f);
    Close();
    // The keys are spelled out here, so renaming one, which would lose players' settings, fails
    // the test. The focus setting was not touched in this test, so closing must write it along
    // with the others.
    for (const char* key : {"desktop.fullscreen", "desktop.largeText", "desktop.masterVolume", "desktop.pauseOnFocusLoss"})
        EXPECT_TRUE(ash::PlayerPrefs::HasKey(key)) << key;

    RestartProgram();
    EXPECT_FLOAT_EQ(ash::Engine::Get().FindSubsystem<ash::AudioSystem>()->masterGain(), 0.5f);
    EXPECT_FLOAT_EQ(ash::Text::sizeScale(), 1.5f);
    EXPECT_EQ(PrefKeys::desktopFullscreen.Get(), 1);
    // Fullscreen is not reset by the fixture's TearDown, unlike the text size, so it is switched
    // off here for the tests that follow.
    ash::Application::SetFullscreen(false);
}

}  // namespace
}  // namespace menutest
