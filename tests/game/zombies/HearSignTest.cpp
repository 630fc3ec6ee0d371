/*
 * Plays the hear sign's coroutine on a zombie without an animator and samples the sprite's alpha
 * at moments on either side of each phase change. The sign comes from the real content template,
 * so rendering and the game's types are set up before it is loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameSetup.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

class HearSignTest : public zombietest::ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        ash::InstallRendering(true);
        game::RegisterGame();
    }
};

// The sign stands above the zombie for half a second, fades over 0.8 s and is gone after that.
TEST_F(HearSignTest, SignShowsFadesAndGoes) {
    ash::ContentError err;
    ash::GameObject* tpl = ash::Content::Get().Template("HearSign", err);
    ASSERT_TRUE(tpl) << err.Line();
    world->hearSignTemplate = tpl;
    game::ZombieScript* z = Zombie({0, 0, 0}, {.animator = false});
    Frames(1);
    z->StartCoroutine(z->HearSomethingSign());
    ASSERT_TRUE(z->HearSignShowing());
    ash::GameObject* sign = z->hearSign.Get();
    EXPECT_NEAR(sign->transform()->position().y, 2.2f, 1e-4f);
    auto* sr = sign->GetComponentInChildren<ash::SpriteRenderer>();
    ASSERT_TRUE(sr);
    const float alpha = sr->color.a;
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(sr->color.a, alpha);
    // Now 0.95 s in, 0.45 s into the 0.8 s fade: an even fade leaves about 0.44 of the alpha,
    // under the 0.6 limit.
    Seconds(0.5f);
    EXPECT_LT(sr->color.a, alpha * 0.6f);
    // 1.4 s in total, just past the end at 0.5 + 0.8 = 1.3 s.
    Seconds(0.45f);
    EXPECT_FALSE(z->HearSignShowing());
}

}  // namespace
