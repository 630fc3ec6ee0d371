#pragma once

// Story levels played from a fresh install (every story and help due): the level started as the
// program starts a run, restarted as the restart button does, and its panels looked at and pressed.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "tests/support/GameRunFixture.h"

namespace ashtest {

class StoryRunTest : public GameRunTest {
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
    // Reloads the level as the restart button does.
    void Restart() {
        ash::SceneManager::LoadScene(ash::SceneManager::GetActiveScene().buildIndex);
        Frames(2);
        gm = game::GameManagerScript::instance();
    }
    static bool Shown(const char* path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    static void Press(const char* path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        ASSERT_TRUE(g && g->activeInHierarchy()) << path;
        auto* b = g->GetComponent<ash::Button>();
        ASSERT_TRUE(b) << path;
        b->Press();
    }
    game::GameManagerScript* gm = nullptr;
};

}  // namespace ashtest
