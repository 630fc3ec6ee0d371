#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/DoorScript.h"
#include "game/world/FurnitureScript.h"
#include "game/world/FurnitureToucherChecker.h"
#include "game/world/WorldHooks.h"
#include "tests/support/EngineFixture.h"

namespace worldtest {

// Hooks that record what the world objects ask of the managers, stamped with the game time.
class RecordingHooks : public game::WorldHooks {
public:
    struct Noise {
        std::string source;
        float noisiness;
        double time;
    };
    struct Sound {
        Bank bank;
        std::vector<int> entries;
        float volume;
    };
    struct Rebake {
        double time;
        bool volumeOn;  // the watched door's modifier volume was enabled at the request
    };
    std::vector<Noise> noises;
    std::vector<Sound> sounds;
    std::vector<Rebake> rebakes;
    std::vector<float> fadeIns, fadeOuts;
    int puffs = 0;
    ash::Ref<ash::NavMeshModifierVolume> watchedVolume;
    std::vector<std::string> deadHumans;  // names of the humans' objects that count as dead

    void AddNoiseObjectToList(ash::GameObject* obj, float noisiness) override {
        noises.push_back({obj ? obj->name : "", noisiness, ash::Time::time});
    }
    void CheckRebake() override {
        ash::NavMeshModifierVolume* v = watchedVolume.Get();
        rebakes.push_back({ash::Time::time, v && v->enabled()});
    }
    void RandomizeSfx(float volume, Bank bank, const std::vector<int>& entries) override {
        sounds.push_back({bank, entries, volume});
    }
    void FadeIn(ash::AudioSource*, float, float soundVolume) override { fadeIns.push_back(soundVolume); }
    void FadeOut(ash::AudioSource*, float, float soundVolume) override { fadeOuts.push_back(soundVolume); }
    void DustPuff(const ash::Vector3&, const ash::Quaternion&, float) override { ++puffs; }
    // A survivor's collider sits on a child of the survivor's object.
    ash::GameObject* LivingHuman(ash::GameObject* obj) override {
        ash::Transform* p = obj->transform()->parent();
        ash::GameObject* h = p ? p->gameObject() : obj;
        for (const std::string& d : deadHumans)
            if (h->name == d) return nullptr;
        return h;
    }
};

class WorldTest : public ashtest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Physics steps of 0.02 s (one frame each).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ash::Engine::Get().Frame(ash::Time::fixedDeltaTime);
    }
    void StepSeconds(float s) { Steps(static_cast<int>(s / ash::Time::fixedDeltaTime + 0.5f)); }

    static ash::GameObject* Floor();
    // A door leaf 1 m wide hinged on its left edge at `hinge` about the vertical, closed along +x,
    // with a spring pulling it shut (none when spring is 0) and a modifier volume child, switched off.
    game::DoorScript* MakeDoor(ash::Vector3 hinge, float lockStrength, float spring = 30.0f);
    // A body of `mass` kg standing on the floor with a box collider, tagged "furniture".
    game::FurnitureScript* MakeFurniture(const std::string& name, ash::Vector3 at, float mass);
    // A character: a body object named `name` with a capsule child "MainCollider" tagged `tag`.
    ash::Rigidbody* MakeWalker(const std::string& name, const std::string& tag, ash::Vector3 feet);
    // Drives `walker` at `velocity` (m/s, on the ground) for `seconds`.
    void Walk(ash::Rigidbody* walker, ash::Vector3 velocity, float seconds);

    std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
};

}  // namespace worldtest
