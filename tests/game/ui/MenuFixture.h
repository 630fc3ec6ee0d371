#pragma once

// A level as the program plays it, with the preference store on disk, for the pause menu, the
// equipment menu and the shop: the tests press the real canvas' controls by path, and can end
// the program and start it again on the same folders.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "tests/support/GameRunFixture.h"

namespace menutest {

class MenuRun : public ashtest::GameRunTest {
protected:
    static constexpr int kLevel = 3;

    void SetUp() override {
        ash::Input::Reset();
        ash::Input::SetScreenSize(1080, 1920);
        GameRunTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ash::PlayerPrefs::Open(TempDir()));
        game::Localization::SetLanguage("English", false);
        StartLevel();
    }
    void TearDown() override {
        ash::Input::Reset();
        ash::PlayerPrefs::Abandon();
        game::Localization::SetLanguage("English", false);
        game::GoogleSaveScript::SetServices(nullptr);
        ash::Text::SetSizeScale(1.0f);
        GameRunTest::TearDown();
    }

    void StartLevel() {
        ASSERT_TRUE(game::StartRun(kLevel, ""));
        Frames(2);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->GMH);
        ah = gm->AH.Get();
        menu = gm->GMH.Get();
        player = gm->ControlledPlayer();
        ASSERT_TRUE(player);
        ashtest::TakeTheZombiesAway(*gm);
        Frames(1);
    }

    // The program ends without a clean exit (only what was flushed stays) and starts again.
    void RestartProgram() {
        ash::PlayerPrefs::Abandon();
        ash::Engine::Reset();
        ash::Time::timeScale = 1.0f;
        ASSERT_TRUE(ash::PlayerPrefs::Open(TempDir()));
        game::Localization::ChooseStartLanguage("");
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        game::RegisterGame();
        StartLevel();
    }

    // A press on the control at `path` as the player makes it, and the frame after.
    void Press(const std::string& path) {
        ASSERT_TRUE(ash::EventSystem::PressPath(path)) << path;
        Frames(1);
    }
    static std::string TextAt(const std::string& path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        auto* t = g ? g->GetComponent<ash::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    static bool Shown(const std::string& path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        return g && g->activeInHierarchy();
    }

    game::GameManagerScript* gm = nullptr;
    game::AssetsHolder* ah = nullptr;
    game::GameMenuHandler* menu = nullptr;
    game::PlayerScript* player = nullptr;
};

}  // namespace menutest
