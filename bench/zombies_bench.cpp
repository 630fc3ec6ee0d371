// Zombie costs in a test level: a 24 × 24 m floor of nine rooms, 60 zombies prowling or patrolling
// and 4 humans walking loops and making footstep noise. Goals on the development machine: all
// zombie updates, scans and view cones together at most 1.5 ms per 1/60 s frame, and the whole
// headless level at least 10 times faster than real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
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
#include "game/humans/HumanScript.h"
#include "game/zombies/ZombieScript.h"
#include "game/zombies/ZombieWorld.h"
#include "tests/support/PrefabCharacters.h"

namespace {

using ash::Vector3;
using State = game::ZombieScript::State;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWallLayer = 0;  // the levels' walls
constexpr int kHumanLayer = 9;
constexpr int kZombieLayer = 10;

struct Level {
    std::vector<game::ZombieScript*> zombies;
    std::vector<game::HumanScript*> humans;
    std::shared_ptr<game::ZombieWorld> world;
    int frame = 0;

    explicit Level(bool enabledZombies = true) {
        ash::Engine::Reset();
        ash::Random::InitState(7);
        ash::InstallPhysics();
        ash::InstallNavigation();
        ash::InstallAnimation();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        ash::InstallContent();
        game::InstallZombies();
        world = std::make_shared<game::ZombieWorld>();
        world->obstacleVisualMask = 1 << kWallLayer;
        world->zombieMask = 1 << kZombieLayer;
        game::ZombieWorld::Install(world);

        auto box = [](Vector3 p, Vector3 s, int layer) {
            auto* g = ash::GameObject::Create("Wall");
            g->layer = layer;
            g->transform()->SetPosition(p);
            g->AddComponent<ash::BoxCollider>()->SetSize(s);
        };
        box({0, -0.5f, 0}, {24, 1, 24}, 0);
        // Outer walls and two inner walls each way with 2 m doorways: nine 8 × 8 m rooms.
        for (float s : {-12.0f, 12.0f}) {
            box({s, 1.25f, 0}, {0.2f, 2.5f, 24}, kWallLayer);
            box({0, 1.25f, s}, {24, 2.5f, 0.2f}, kWallLayer);
        }
        for (float s : {-4.0f, 4.0f})
            for (float c : {-8.0f, 0.0f, 8.0f}) {
                box({s, 1.25f, c - 2.5f}, {0.2f, 2.5f, 3.0f}, kWallLayer);
                box({s, 1.25f, c + 2.5f}, {0.2f, 2.5f, 3.0f}, kWallLayer);
                box({c - 2.5f, 1.25f, s}, {3.0f, 2.5f, 0.2f}, kWallLayer);
                box({c + 2.5f, 1.25f, s}, {3.0f, 2.5f, 0.2f}, kWallLayer);
            }
        auto* surface = ash::GameObject::Create("NavMeshSurface")->AddComponent<ash::NavMeshSurface>();
        surface->layerMask = ~(1 << kZombieLayer | 1 << kHumanLayer);
        surface->ignoredTags = {"door", "human", "humanBody", "zombie", "zombieBody"};
        surface->fixtureTags = {"furniture", "wall"};
        surface->BuildNavMesh();

        for (int i = 0; i < 60; ++i) {
            float x = -10.5f + 3.0f * float(i % 8), z = -10.5f + 3.0f * float(i / 8);
            zombies.push_back(Zombie({x, 0, z}, 45.0f * float(i % 8), i % 3 == 0, enabledZombies));
        }
        for (int i = 0; i < 4; ++i) humans.push_back(Human(i));
    }
    ~Level() {
        game::ZombieWorld::Install(nullptr);
        ash::Engine::Reset();
    }

    game::ZombieScript* Zombie(Vector3 at, float yaw, bool patrols, bool enabled) {
        // The shipped zombie, placed as a level places it.
        ash::GameObject* g = ashtest::PlaceEntity("Zombie", "Zombie", at, yaw);
        if (!g) return nullptr;
        auto* z = g->GetComponent<game::ZombieScript>();
        if (patrols)
            for (Vector3 w : {at + Vector3{1.5f, 0, 0}, at + Vector3{1.5f, 0, 1.5f}}) {
                ash::GameObject* wp = ash::GameObject::Create("Waypoint");
                wp->transform()->SetPosition(w);
                z->waypoints.emplace_back(wp);
            }
        z->SetEnabled(enabled);
        world->zombieList.emplace_back(g);
        return z;
    }

    game::HumanScript* Human(int i) {
        ash::GameObject* g = ash::GameObject::Create("Human");
        g->SetActive(false);
        g->tag = "human";
        g->AddComponent<ash::Rigidbody>()->SetKinematic(true);
        ash::GameObject* mc = ash::GameObject::Create("MainCollider", g->transform());
        mc->tag = "human";
        mc->layer = kHumanLayer;
        auto* cap = mc->AddComponent<ash::CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0, 0.9f, 0});
        auto* h = g->AddComponent<game::HumanScript>();
        h->shoeNoise = 1.0f;
        g->transform()->SetPosition(HumanAt(i, 0.0f));
        g->SetActive(true);
        return h;
    }

    // Each human walks a 3 m circle in its own room at 1.2 m/s.
    static Vector3 HumanAt(int i, float t) {
        Vector3 c{i % 2 ? 8.0f : -8.0f, 0, i / 2 ? 8.0f : -8.0f};
        float a = t * 0.4f + float(i);
        return c + Vector3{3.0f * std::cos(a), 0, 3.0f * std::sin(a)};
    }

    // What the rest of the game does between zombie updates: humans walk and step (a footstep
    // every 0.35 s each), and a held human is let go as if the fight had ended.
    void MoveWorld() {
        ++frame;
        float t = float(frame) * kFrame;
        for (size_t i = 0; i < humans.size(); ++i) {
            humans[i]->transform()->SetPosition(HumanAt(int(i), t));
            if (frame % 21 == int(i) * 5) world->AddNoiseObjectToList(humans[i]->gameObject(), humans[i]->shoeNoise);
            humans[i]->attacked = false;
        }
        for (auto* z : zombies)
            if (z->state == State::attack) {
                z->attackTarget = nullptr;
                z->EnterIdle("released");
                z->PatrolOrProwl();
            }
    }
};

// All zombie work of one frame, timed by itself: every zombie's update and view cone and the
// one scan in twelve that falls in each frame (each zombie scans every 0.2 s). After a warm-up
// the zombies' components are switched off so that the engine frame between does not update them
// a second time (their routines, the scan loop among them, go on untimed).
void BM_ZombieWorkPerFrame(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 120; ++i) {
        level.MoveWorld();
        ash::Engine::Get().Frame(kFrame);
    }
    for (auto* z : level.zombies) z->SetEnabled(false);
    uint64_t rays0 = 0, rebuilt = 0, frames = 0;
    double tUpdate = 0, tScan = 0, tCone = 0;
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    for (auto* z : level.zombies) rays0 += z->viewRaysCast();
    for (auto _ : state) {
        state.PauseTiming();
        level.MoveWorld();
        ash::Engine::Get().Frame(kFrame);
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (auto* z : level.zombies) z->Update();
        tUpdate += since(t0);
        t0 = Clock::now();
        for (size_t i = size_t(level.frame % 12); i < level.zombies.size(); i += 12) {
            level.zombies[i]->CheckFOV();
            level.zombies[i]->CheckHearSounds();
        }
        tScan += since(t0);
        t0 = Clock::now();
        for (auto* z : level.zombies) {
            z->DrawFieldOfView();
            rebuilt += z->viewMeshRebuilt() ? 1 : 0;
        }
        tCone += since(t0);
        ++frames;
    }
    state.counters["update_ms"] = tUpdate / double(frames);
    state.counters["scan_ms"] = tScan / double(frames);
    state.counters["cone_ms"] = tCone / double(frames);
    uint64_t rays = 0;
    for (auto* z : level.zombies) rays += z->viewRaysCast();
    state.counters["cone_rays_per_frame"] = double(rays - rays0) / double(frames);
    state.counters["cones_rebuilt_per_frame"] = double(rebuilt) / double(frames);
    int moving = 0;
    for (auto* z : level.zombies) moving += z->state == State::idle || z->state == State::attack ? 0 : 1;
    state.counters["zombies_on_the_move"] = moving;
}
BENCHMARK(BM_ZombieWorkPerFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The view cones alone, every cone rebuilt (as when every zombie walks).
void BM_ViewConesAllRebuilt(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 120; ++i) {
        level.MoveWorld();
        ash::Engine::Get().Frame(kFrame);
    }
    float nudge = 0.0f;
    for (auto* z : level.zombies) z->SetEnabled(false);
    for (auto _ : state) {
        nudge = nudge > 0.0f ? -1e-4f : 1e-4f;  // a tiny turn of every zombie defeats the reuse
        for (auto* z : level.zombies) {
            z->viewMeshFilter->transform()->SetLocalRotation(ash::Quaternion::Euler(0, nudge, 0));
            z->DrawFieldOfView();
        }
    }
}
BENCHMARK(BM_ViewConesAllRebuilt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole headless level: physics, navigation, animation and every zombie, one 1/60 s frame.
void BM_HeadlessLevelFrame(benchmark::State& state) {
    Level level(true);
    for (int i = 0; i < 120; ++i) {
        level.MoveWorld();
        ash::Engine::Get().Frame(kFrame);
    }
    double seconds = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        level.MoveWorld();
        ash::Engine::Get().Frame(kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    state.counters["times_real_time"] = double(frames) * double(kFrame) / seconds;
}
BENCHMARK(BM_HeadlessLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
