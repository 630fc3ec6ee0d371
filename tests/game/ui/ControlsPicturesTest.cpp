#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ads/AdvertCard.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "tests/support/GamePictureFixture.h"
#include "tests/support/GameRunFixture.h"

// Opening a window in this program makes the system's D-Bus library (used by the window layer)
// lose one buffer of its own; the leak checker is told to leave that library's allocations alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using game::GameManagerScript;

constexpr int kW = 540, kH = 960;  // the default window, half the reference layout

float Luma(const ash::OverlayImage& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
}

// Mean brightness of a box of the picture, in window pixels from the top left.
float MeanLuma(const ash::OverlayImage& img, int x0, int y0, int x1, int y1) {
    double s = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) s += Luma(img, x, y);
    return n ? static_cast<float>(s / n) : 0.0f;
}

// Pictures of the level controls as a player sees them, drawn by the real renderer from real
// levels and kept in the temporary folder "ashfallow-ui-pictures" for a person to look at.
class ControlsPictures : public ashtest::GamePictureTest {
protected:
    void TearDown() override {
        game::Localization::SetLanguage("English", false);
        GamePictureTest::TearDown();
    }
    void Start(int level) {
        ASSERT_TRUE(game::StartRun(level, ""));
        Frames(40);  // the level's own fade-in is over
        gm = GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->GMH);
        ah = gm->AH.Get();
        player = gm->ControlledPlayer();
        ASSERT_TRUE(player);
        ashtest::TakeTheZombiesAway(*gm);
        Frames(1);
    }
    ash::OverlayImage Shot(const std::string& name) {
        ash::OverlayImage img;
        EXPECT_TRUE(ash::RenderSystem::Get()->RenderToImage(kW, kH, img));
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "ashfallow-ui-pictures";
        std::filesystem::create_directories(dir);
        std::string path = (dir / ("controls-" + name + ".png")).string();
        EXPECT_TRUE(ash::WritePng(path, img)) << path;
        std::printf("picture: %s\n", path.c_str());
        return img;
    }
    // The box an interface object covers in the picture (top-left origin).
    static void Box(ash::GameObject* g, int& x0, int& y0, int& x1, int& y1) {
        ash::Vector2 c[4];
        g->GetComponent<ash::RectTransform>()->GetScreenCorners(c);
        x0 = static_cast<int>(c[0].x) + 2;
        x1 = static_cast<int>(c[2].x) - 2;
        y0 = kH - static_cast<int>(c[2].y) + 2;
        y1 = kH - static_cast<int>(c[0].y) - 2;
    }

    GameManagerScript* gm = nullptr;
    game::AssetsHolder* ah = nullptr;
    game::PlayerScript* player = nullptr;
};

TEST_F(ControlsPictures, WeaponPopUpHalfAndFullyOut) {
    Start(3);
    player->weapons = {"Crowbar", "Revolver", ""};
    player->bullets = {6, 0};
    gm->GMH->ChangeWeaponButton();
    Frames(8);
    Shot("popup-half");
    Frames(20);
    ASSERT_TRUE(gm->weaponButtonsAppeared);
    ash::OverlayImage full = Shot("popup-full");
    // The empty shotgun slot is dimmed: darker than the crowbar button below it.
    int x0, y0, x1, y1, u0, v0, u1, v1;
    Box(ah->weaponButtonObjs[3].Get(), x0, y0, x1, y1);
    Box(ah->weaponButtonObjs[1].Get(), u0, v0, u1, v1);
    EXPECT_LT(MeanLuma(full, x0, y0, x1, y1), MeanLuma(full, u0, v0, u1, v1));
}

TEST_F(ControlsPictures, TheLighterLightsTheDarkAroundTheSurvivor) {
    Start(2);
    Frames(10);
    ash::OverlayImage on = Shot("light-on");
    ah->lightSourceToggleObj->GetComponent<ash::Toggle>()->SetIsOn(false);
    Frames(10);
    ash::OverlayImage off = Shot("light-off");
    // Around the survivor: a warm pool of light, gone when the lighter is put out.
    ash::Vector3 at = ash::Camera::main()->WorldToScreenPoint(player->transform()->position());
    const int px = static_cast<int>(at.x), py = kH - static_cast<int>(at.y);
    const float lit = MeanLuma(on, px - 60, py - 60, px + 60, py + 60);
    const float dark = MeanLuma(off, px - 60, py - 60, px + 60, py + 60);
    EXPECT_GT(lit, dark + 0.05f) << lit << " vs " << dark;
}

TEST_F(ControlsPictures, NoRunStick) {
    Start(2);
    ah->noRunToggleObj->GetComponent<ash::Toggle>()->SetIsOn(true);
    ash::Input::SetStickOverride(true, {0, 1});
    Seconds(0.5f);
    Shot("norun");
    EXPECT_TRUE(player->noRun);
}

TEST_F(ControlsPictures, SuperpowerPopup) {
    Start(3);
    gm->isAlcohol = true;
    ah->alcoholButtonObj->SetActive(true);
    Frames(1);
    Shot("alcohol-button");
    ah->alcoholButtonObj->GetComponent<ash::Button>()->Press();
    Seconds(7.9f);
    Shot("superpower");
    EXPECT_TRUE(player->usedAlcohol);
}

TEST_F(ControlsPictures, EpisodeCaptionOnBlack) {
    Start(3);
    ash::Image* fade = ah->sceneFadeImage.Get();
    ash::GameObject* caption = fade->transform()->Find("EpisodeText")->gameObject();
    caption->GetComponent<ash::Text>()->text = game::Txt("UI/EpisodeNum", 1);
    caption->SetActive(true);
    gm->GMH->SceneFadeOut(false, 2.0f);
    Frames(30);
    ash::OverlayImage held = Shot("episode-caption");
    Frames(45);
    Shot("episode-fading");
    // Black all round, the caption bright in the middle.
    EXPECT_LT(MeanLuma(held, 0, 0, kW, kH / 4), 0.02f);
    int x0, y0, x1, y1;
    Box(caption, x0, y0, x1, y1);
    float brightest = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) brightest = std::max(brightest, Luma(held, x, y));
    EXPECT_GT(brightest, 0.9f);
}

// The card a level start shows once two minutes have been played (from level 6 on): it covers
// the whole floor, the game stands still behind it.
TEST_F(ControlsPictures, InterstitialCardAtALevelStart) {
    Start(6);
    Frames(60);  // the advertising facility caches its first card
    gm->level = 6;
    gm->SaveGame("Jason");
    gm->isInterstitialAdsTime = true;
    const ash::OverlayImage floor = Shot("before-interstitial");
    ash::SceneManager::LoadScene(6);
    Frames(30);
    ASSERT_TRUE(game::AdvertCard::Current());
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    const ash::OverlayImage card = Shot("interstitial");
    // The middle of the screen is the card's, not the floor's.
    EXPECT_GT(std::abs(MeanLuma(card, 100, 300, 440, 660) - MeanLuma(floor, 100, 300, 440, 660)), 0.05f);
}

class DialoguePictures : public ControlsPictures, public ::testing::WithParamInterface<const char*> {};

TEST_P(DialoguePictures, SpeakerPortraitNameAndLine) {
    Start(3);
    game::Localization::SetLanguage(GetParam(), false);
    ASSERT_TRUE(ah->dialogMenuTemplate);
    ash::GameObject* menu = ash::Instantiate(*ah->dialogMenuTemplate, ash::GameObject::Find("Canvas")->transform());
    auto* dialog = menu->GetComponent<game::DialogScript>();
    ASSERT_TRUE(dialog && dialog->nameText && dialog->dialogText && dialog->dialogImage);
    dialog->SetObjectsActive(false);
    player->humanName = "Jason";
    dialog->Dialog(player->gameObject(), game::Txt("Dialog2/Jason2"));
    Frames(2);
    ash::OverlayImage img = Shot(std::string("dialog-") + GetParam());
    EXPECT_FALSE(dialog->nameText->text.empty());
    // The portrait is drawn in its frame: the frame is not one flat colour.
    int x0, y0, x1, y1;
    Box(dialog->dialogImage.Get(), x0, y0, x1, y1);
    float lo = 1, hi = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            lo = std::min(lo, Luma(img, x, y));
            hi = std::max(hi, Luma(img, x, y));
        }
    EXPECT_GT(hi - lo, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialoguePictures, ::testing::Values("Russian", "Japanese", "Korean"));

}  // namespace
