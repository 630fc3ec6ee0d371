#pragma once

// Tests that play the game as the program starts a run: its data under the test's folder, seed 1,
// an empty preference store, headless rendering, silent audio and the game's types and content.
// Recorded inputs replay here as they do in the executable.

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/persistence/PrefKeys.h"
#include "tests/support/EngineFixture.h"

namespace ashtest {

// The scene being played: level n is scene n.
inline int SceneIndex() { return ash::SceneManager::GetActiveScene().buildIndex; }

// Takes the level's zombies away (gone at the end of the frame), so nothing grabs the survivor
// while a control, a menu or a picture is looked at.
inline void TakeTheZombiesAway(game::GameManagerScript& gm) {
    for (auto& z : gm.zombieList)
        if (z) ash::Destroy(z.Get());
    gm.zombieList.clear();
}

class GameRunTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(ash::Application::InitPaths(TempDir()));
        ShareCache();
        ash::Random::InitState(1);
        ash::PlayerPrefs::DeleteAll();
        // Tests of other subjects play a level as a restart does: its story told, its help read.
        // The story levels' own tests clear these.
        game::PrefKeys::isCutSceneShowed.Set(1);
        game::PrefKeys::isHelpOff.Set(1);
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        game::RegisterGame();
    }
    void TearDown() override {
        ash::Time::timeScale = 1.0f;
        ash::PlayerPrefs::DeleteAll();
        EngineTest::TearDown();
    }
    // Steps frames until `done` or `seconds` of game time have passed; true when `done` held.
    template <class F>
    bool Until(float seconds, F done) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
};

}  // namespace ashtest
