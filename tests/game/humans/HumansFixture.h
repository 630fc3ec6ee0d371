#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "game/humans/HumanHost.h"
#include "game/humans/PlayerScript.h"
#include "game/zombies/ZombieWorld.h"
#include "tests/support/EngineFixture.h"

namespace humanstest {

// A host that records what the people ask of the game manager and the sound manager.
class RecordingHost : public game::HumanHost {
public:
    struct Noise {
        std::string source;
        float loudness;
    };
    struct Popup {
        std::string text;
        ash::Color color;
    };
    struct Sound {
        std::string bank;
        int index;
        float volume;
    };
    std::vector<Noise> noises;
    std::vector<Popup> popups;
    std::vector<Sound> sounds;
    std::vector<std::string> calls;  // level exits and coin collections

    void AddNoiseObjectToList(ash::GameObject* source, float loudness) override {
        noises.push_back({source ? source->name : "", loudness});
        HumanHost::AddNoiseObjectToList(source, loudness);
    }
    void TextPopup(int, ash::GameObject*, const std::string& text, const ash::Color& color) override {
        popups.push_back({text, color});
    }
    std::string Txt(const std::string& key) override { return "<" + key + ">"; }
    void NextLevelRoutine(ash::GameObject* door) override { calls.push_back("NextLevel " + door->name); }
    void DisappearToNextLevelRoutine(ash::GameObject* door) override { calls.push_back("Disappear " + door->name); }
    void CoinCollectRoutine(ash::GameObject* coin) override { calls.push_back("Coins " + coin->name); }
    void PlaySound(std::string_view bank, int index, float volume, bool) override {
        sounds.push_back({std::string(bank), index, volume});
    }
    const game::HumanAssets& Assets() override { return assets; }
};

class HumansTest : public ashtest::EngineTest {
protected:
    void SetUp() override;

    // A survivor standing at the origin with a rigid body (no gravity), a body collider, a male
    // animator when asked, and a few head and body meshes with the defaults' switched on.
    game::PlayerScript* MakeSurvivor(const std::string& name = "PlayerJason", bool animator = true);
    // A pickup lying at `at`, tagged "equipment", with a trigger and a model child.
    ash::GameObject* MakePickup(const std::string& name, const std::string& equipmentName, ash::Vector3 at = {});
    // Model templates named like the real ones, filling the host's table at the given indices.
    void AddModelTemplate(size_t index, const std::string& name);
    void Touch(game::PlayerScript* p, ash::GameObject* obj);

    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<game::ZombieWorld> zombies;
};

}  // namespace humanstest
