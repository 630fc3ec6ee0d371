#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/ui/GameMenuHandler.h"
#include "tests/support/GameRunFixture.h"

namespace {

using game::GameManagerScript;

// The full-screen fade of a real level (level 3) once its own fade-in at the start is over.
class Fade : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(game::StartRun(3, ""));
        Frames(2);
        ASSERT_TRUE(GM() && GM()->AH && GM()->GMH);
        ASSERT_TRUE(Image());
    }
    static GameManagerScript* GM() { return GameManagerScript::instance(); }
    static ash::Image* Image() { return GM()->AH->sceneFadeImage.Get(); }
    static float Alpha() { return Image()->color.a; }
    static ash::GameObject* Caption() { return Image()->transform()->Find("EpisodeText")->gameObject(); }
};

TEST_F(Fade, TheLevelStartsBlackAndClearsInHalfASecond) {
    // Level start: from black at rate 2.
    EXPECT_GT(Alpha(), 0.9f);
    EXPECT_FALSE(Caption()->activeSelf());
    Frames(26);  // 0.47 s in
    EXPECT_GT(Alpha(), 0.0f);
    Frames(6);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(Image()->color.r, 0.0f);
}

TEST_F(Fade, ToBlackAtRateTwoTakesHalfASecond) {
    Seconds(1.0f);
    GM()->GMH->SceneFadeOut(true, 2.0f);
    float last = Alpha();
    int frames = 0;
    for (; frames < 60; ++frames) {
        Frames(1);
        if (Alpha() == last) break;  // no longer moving
        EXPECT_GT(Alpha(), last);
        last = Alpha();
    }
    // 30 steps of 1/30 each; the step past 1 is not written.
    EXPECT_NEAR(frames / 60.0f, 0.5f, 2.0f / 60.0f);
    EXPECT_GT(Alpha(), 0.95f);
    EXPECT_LE(Alpha(), 1.0f);
}

TEST_F(Fade, AnEpisodeCaptionHoldsTheGameOneRealSecondBeforeTheFade) {
    // As an episode's first level starts: the caption on, the picture not yet faded.
    Seconds(1.0f);
    Caption()->SetActive(true);
    GM()->GMH->SceneFadeOut(false, 2.0f);
    EXPECT_FLOAT_EQ(ash::Time::timeScale, 0.001f);
    const float gameTimeBefore = ash::Time::time;
    Frames(57);  // 0.95 real seconds
    EXPECT_FLOAT_EQ(ash::Time::timeScale, 0.001f);
    EXPECT_EQ(Alpha(), 1.0f);  // black, with the caption over it
    EXPECT_TRUE(Caption()->activeInHierarchy());
    EXPECT_LT(ash::Time::time - gameTimeBefore, 0.0011f);  // the world hardly moved
    Frames(5);
    EXPECT_FLOAT_EQ(ash::Time::timeScale, 1.0f);
    Frames(10);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_GT(Alpha(), 0.0f);
    // The caption fades with the picture, white.
    ash::Color c = Caption()->GetComponent<ash::Text>()->color;
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.a, Alpha());
    Frames(30);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Caption()->activeSelf());
}

TEST_F(Fade, RestartGoesBlackBeforeTheLevelReloads) {
    Seconds(1.0f);
    ASSERT_EQ(Alpha(), 0.0f);
    GM()->GMH->RestartMenuButton("restart");
    GM()->GMH->RestartMenuOkButton();
    const game::AssetsHolder* before = GM()->AH.Get();
    Frames(27);  // 0.45 s
    EXPECT_GT(Alpha(), 0.9f);
    EXPECT_EQ(GM()->AH.Get(), before);
    Frames(5);
    // The same level again, starting from black.
    ASSERT_TRUE(GM() && GM()->AH);
    EXPECT_NE(GM()->AH.Get(), before);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 3);
    EXPECT_GT(Alpha(), 0.8f);
    EXPECT_FALSE(GM()->isMenu);
}

}  // namespace
