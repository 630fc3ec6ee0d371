#pragma once

#include <memory>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "game/audio/SoundManager.h"
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PrefabCharacters.h"
#include "engine/core/JsonLib.h"

namespace zombietest {

// Layers of the little test world, as the levels' walls, people and zombies use them.
constexpr int kWallLayer = 0;
constexpr int kHumanLayer = 9;
constexpr int kZombieLayer = 10;
constexpr int kWallMask = 1 << kWallLayer;

// How a test zombie is set up: the shipped prefab of its kind and the values a level may give it.
struct ZombieSetup {
    const char* kind = "Zombie";
    float yaw = 0.0f;
    float viewRadius = 5.0f;
    float hunger = 1.0f;
    bool stayIdle = true;
    bool canSeeInDark = false;
    std::vector<ash::Vector3> waypoints;
    bool animator = true;
};

// A fresh engine with physics, navigation, content and a stand-in world, and builders for a
// floor, walls, zombies (the shipped prefabs, seeing from where their cone lies) and humans.
class ZombieTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallPhysics();
        ash::InstallNavigation();
        ash::InstallAnimation();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        ash::InstallContent();
        game::InstallZombies();
        world = std::make_shared<game::ZombieWorld>();
        world->obstacleVisualMask = kWallMask;
        world->zombieMask = 1 << kZombieLayer | 1 << 15;  // standing and lying zombies, as the game manager's
        game::ZombieWorld::Install(world);
    }
    void TearDown() override {
        game::ZombieWorld::Install(nullptr);
        EngineTest::TearDown();
    }

    // A 40 × 40 m floor around the origin.
    void Floor() {
        ash::GameObject* g = ash::GameObject::Create("Ground");
        auto* b = g->AddComponent<ash::BoxCollider>();
        b->SetSize({40.0f, 1.0f, 40.0f});
        b->SetCenter({0.0f, -0.5f, 0.0f});
    }
    ash::GameObject* Wall(const ash::Vector3& centre, const ash::Vector3& size) {
        ash::GameObject* g = ash::GameObject::Create("Wall");
        g->layer = kWallLayer;
        g->tag = "wall";
        g->transform()->SetPosition(centre);
        g->AddComponent<ash::BoxCollider>()->SetSize(size);
        return g;
    }
    void BakeNavMesh() {
        ash::GameObject* g = ash::GameObject::Create("NavMeshSurface");
        auto* s = g->AddComponent<ash::NavMeshSurface>();
        s->layerMask = ~(1 << kZombieLayer | 1 << kHumanLayer);
        s->ignoredTags = {"door", "human", "humanBody", "zombie", "zombieBody"};  // as the levels' kit
        s->fixtureTags = {"furniture", "wall"};
        s->BuildNavMesh();
    }

    game::ZombieScript* Zombie(const ash::Vector3& at) { return Zombie(at, ZombieSetup{}); }
    game::ZombieScript* Zombie(const ash::Vector3& at, const ZombieSetup& s) {
        game::ZombieScript* z = KindZombie(at, s);
        if (z && !s.animator) {
            // Sight and hearing on their own: no gait or fall moves the eye.
            if (auto* a = z->GetComponent<ash::Animator>()) ash::DestroyImmediate(a);
            z->anim = nullptr;
        }
        return z;
    }
    // A zombie of a shipped kind, placed as a level places it: the kind's prefab with the values a
    // level entity sets.
    game::ZombieScript* KindZombie(const ash::Vector3& at, const ZombieSetup& s) {
        nlohmann::json values = {{"type", "ZombieScript"},   {"viewRadius", s.viewRadius}, {"hunger", s.hunger},
                                 {"stayIdle", s.stayIdle}, {"canSeeInDark", s.canSeeInDark}};
        ash::GameObject* g = ashtest::PlaceEntity(s.kind, s.kind, at, s.yaw, nlohmann::json::array({values}));
        if (!g) return nullptr;
        auto* z = g->GetComponent<game::ZombieScript>();
        for (const auto& w : s.waypoints) {
            ash::GameObject* wp = ash::GameObject::Create("Waypoint");
            wp->transform()->SetPosition(w);
            z->waypoints.emplace_back(wp);
        }
        world->zombieList.emplace_back(g);
        return z;
    }
    // The level's sound manager, from its prefab: zombies then play its banks on their own sources.
    game::SoundManager* Sounds() {
        ash::TypeOf<game::SoundManager>();
        ash::GameObject* g = ashtest::PlaceEntity("SoundManager", "SoundManager", {0, 0, 0});
        return g ? g->GetComponent<game::SoundManager>() : nullptr;
    }
    // A living human standing at `at`: a kinematic body with its main collider as a child.
    game::HumanScript* Human(const ash::Vector3& at, const char* name = "Human") {
        ash::GameObject* g = ash::GameObject::Create(name);
        g->SetActive(false);
        g->tag = "human";
        g->transform()->SetPosition(at);
        g->AddComponent<ash::Rigidbody>()->SetKinematic(true);
        ash::GameObject* mc = ash::GameObject::Create("MainCollider", g->transform());
        mc->tag = "human";
        mc->layer = kHumanLayer;
        auto* cap = mc->AddComponent<ash::CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0.0f, 0.9f, 0.0f});
        auto* h = g->AddComponent<game::HumanScript>();
        g->SetActive(true);
        return h;
    }
    bool Hears(const game::ZombieScript* z, const ash::GameObject* source) const {
        for (const auto& o : z->listOfHearedObjects)
            if (o.Get() == source) return true;
        return false;
    }
    bool Played(const char* bank) const {
        for (const auto& s : world->soundsPlayed)
            if (s == bank) return true;
        return false;
    }
    // Steps frames until `done` holds or `seconds` have passed; true when it held.
    template <class F>
    bool RunUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    std::shared_ptr<game::ZombieWorld> world;
};

}  // namespace zombietest
