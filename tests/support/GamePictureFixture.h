#pragma once

// Tests that look at the game as a player sees it: a run started the way the program starts one
// (data under the test's folder, seed 1, an empty preference store, silent audio), drawn by the
// real renderer into a hidden 540 × 960 window's context. Skipped where there is no display.

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameSetup.h"
#include "game/persistence/PrefKeys.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/EngineFixture.h"

namespace ashtest {

class GamePictureTest : public EngineTest {
protected:
    static constexpr int kW = 540, kH = 960;  // the default window, half the reference layout

    void SetUp() override {
        EngineTest::SetUp();
        if (!rendertest::Display()) GTEST_SKIP() << "no display with OpenGL 3.3 (run the tests under xvfb-run)";
        ASSERT_TRUE(ash::Application::InitPaths(TempDir()));
        ShareCache();
        ash::Random::InitState(1);
        ash::PlayerPrefs::DeleteAll();
        // Pictures of other subjects show a level as a restart does: its story told, its help read.
        game::PrefKeys::isCutSceneShowed.Set(1);
        game::PrefKeys::isHelpOff.Set(1);
        ash::Input::Reset();
        ash::Input::SetScreenSize(kW, kH);
        ash::InstallRendering(false);
        if (!ash::RenderSystem::Get()->hasDevice()) GTEST_SKIP() << "the display offers no usable OpenGL 3.3";
        ash::InstallAudio(true);
        game::RegisterGame();
    }
    void TearDown() override {
        ash::Time::timeScale = 1.0f;
        ash::Input::Reset();
        ash::PlayerPrefs::DeleteAll();
        EngineTest::TearDown();
    }
};

}  // namespace ashtest
