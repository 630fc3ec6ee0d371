#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "game/core/CoreRegistration.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/GameMenuHandler.h"
#include "tests/support/EngineFixture.h"

namespace gmtest {

// A menu handler that remembers what the manager asked of it.
class RecordingMenuHandler : public game::GameMenuHandler {
    ASH_COMPONENT(RecordingMenuHandler)

public:
    std::vector<std::string> calls;
    void ChooseHand() override { calls.push_back("ChooseHand"); }
    void LowPerformance() override { calls.push_back("LowPerformance"); }
    void InfoRayCast() override { calls.push_back("InfoRayCast"); }
    void ResetInfoMenu() override {
        GameMenuHandler::ResetInfoMenu();
        calls.push_back("ResetInfoMenu");
    }
    void WeaponButtonsHideDelayed() override { calls.push_back("WeaponButtonsHideDelayed"); }
    void SceneFadeOut(bool fadeIn, float time) override {
        calls.push_back(std::string("SceneFadeOut ") + (fadeIn ? "in " : "out ") + std::to_string(static_cast<int>(time)));
    }
};

// The survivor of that name under "Characters", or null.
inline game::PlayerScript* Survivor(const char* name) {
    ash::GameObject* g = ash::GameObject::Find(std::string("Characters/") + name);
    return g ? g->GetComponent<game::PlayerScript>() : nullptr;
}

struct Character {
    std::string name;
    std::string tag;           // "zombie" or "human"
    bool karmaPersonage = false;
};

// What one test scene holds: the manager's per-level values and the level's characters.
struct LevelSpec {
    int lightMode = 0;
    bool twoPlayers = false;
    std::vector<Character> characters = {{"PlayerJason", "human"}};
    int lightSources = 0;  // carried lights per survivor, each with a child "Light"
};

// A fresh engine with test scenes built from specs, the data folder in a temporary folder and an
// empty preference store.
class GameManagerTest : public ashtest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Scene `index` is built from `spec` from now on.
    void DefineLevel(int index, LevelSpec spec) { levels_[index] = std::move(spec); }
    // Scene 0 is the game's loader scene from now on.
    void UseRealLoader() { realLoader_ = true; }
    // Loads scene `index` now; the manager's scene-loaded handler has run when it returns.
    void Load(int index);
    game::SaveStore Store() const { return game::SaveStore(); }
    static game::GameManagerScript* GM() { return game::GameManagerScript::instance(); }
    static RecordingMenuHandler* Menu();
    static int CountRoots(const std::string& name);
    // A record with everything a stored game has.
    static game::SaveClass Record(int level, int coins);

private:
    bool Build(int index);
    std::map<int, LevelSpec> levels_;
    bool realLoader_ = false;
};

}  // namespace gmtest
