// Physics costs in a level-sized world: 300 static boxes (walls, a floor), 60 character capsules
// walking by velocity and 30 dynamic crates. Goals on the development machine: a step at most
// 0.5 ms, a 5 m ray at most 2.5 µs, a 5 m sphere overlap at most 3 µs (medians).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using ash::Vector3;

struct Level {
    std::vector<ash::Rigidbody*> walkers;
    std::mt19937 rng{42};
    ash::PhysicsWorld* world = nullptr;

    float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    Level() {
        ash::Engine::Reset();
        ash::InstallPhysics();
        world = ash::Engine::Get().FindSubsystem<ash::PhysicsWorld>();
        auto box = [](Vector3 p, Vector3 s, float yaw) {
            auto* g = ash::GameObject::Create("Wall");
            g->transform()->SetPosition(p);
            g->transform()->SetRotation(ash::Quaternion::Euler(0, yaw, 0));
            g->AddComponent<ash::BoxCollider>()->SetSize(s);
            return g;
        };
        box({0, -0.5f, 0}, {80, 1, 80}, 0);
        // Wall pieces on a 4 m grid of rooms, 40 × 40 m.
        for (int i = 0; i < 299; ++i) {
            int cx = i % 10, cz = (i / 10) % 10;
            bool alongX = (i / 100) % 2 == 0;
            Vector3 p{-20.0f + cx * 4.0f + (alongX ? 2.0f : 0.0f), 1.5f, -20.0f + cz * 4.0f + (alongX ? 0.0f : 2.0f)};
            p.y += float(i / 200) * 3.0f;  // a third of them a storey up
            box(p, {alongX ? 2.5f : 0.2f, 3.0f, alongX ? 0.2f : 2.5f}, 0);
        }
        for (int i = 0; i < 60; ++i) {
            auto* g = ash::GameObject::Create("Walker");
            g->transform()->SetPosition({U(-19, 19), 0.95f, U(-19, 19)});
            auto* cap = g->AddComponent<ash::CapsuleCollider>();
            cap->SetRadius(0.3f);
            cap->SetHeight(1.8f);
            auto* rb = g->AddComponent<ash::Rigidbody>();
            rb->SetMass(70);
            rb->SetFreezeRotation(true);
            walkers.push_back(rb);
        }
        for (int i = 0; i < 30; ++i) {
            auto* g = box({U(-19, 19), 0.4f, U(-19, 19)}, {0.8f, 0.8f, 0.8f}, U(0, 90));
            g->AddComponent<ash::Rigidbody>()->SetMass(15);
        }
        for (int i = 0; i < 100; ++i) Step(i);
    }
    void Step(int i) {
        // Each walker heads its own way, turning now and then, as the agents steer them.
        for (size_t k = 0; k < walkers.size(); ++k) {
            float a = float(k) * 2.4f + float(i / 50) * 1.3f;
            ash::Rigidbody* rb = walkers[k];
            rb->SetVelocity({std::cos(a) * 1.5f, rb->velocity().y, std::sin(a) * 1.5f});
        }
        world->FixedStep(0.02f);
    }
};

void BM_Step(benchmark::State& state) {
    Level level;
    int i = 100;
    for (auto _ : state) level.Step(i++);
    ash::Engine::Reset();
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Ray5m(benchmark::State& state) {
    Level level;
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 1024; ++i) {
        float a = level.U(0, 6.2832f);
        rays.push_back({{level.U(-20, 20), level.U(0.2f, 1.8f), level.U(-20, 20)}, {std::cos(a), 0, std::sin(a)}});
    }
    ash::RaycastHit hit;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& r = rays[i++ & 1023];
        hits += ash::Physics::Raycast(r.first, r.second, hit, 5.0f, ash::Physics::kAllLayers);
    }
    state.counters["hitRate"] = double(hits) / double(state.iterations());
    ash::Engine::Reset();
}
BENCHMARK(BM_Ray5m)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Overlap5m(benchmark::State& state) {
    Level level;
    std::vector<Vector3> centres;
    for (int i = 0; i < 1024; ++i) centres.push_back({level.U(-20, 20), 1.0f, level.U(-20, 20)});
    std::vector<ash::Collider*> found;
    size_t i = 0, total = 0;
    for (auto _ : state) total += ash::Physics::OverlapSphereNonAlloc(centres[i++ & 1023], 5.0f, found);
    state.counters["found"] = double(total) / double(state.iterations());
    ash::Engine::Reset();
}
BENCHMARK(BM_Overlap5m)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Building characters that all stand in one place (a crowd at a door): each a body with a capsule
// and two part colliders that join it one by one. Goal: linear in their number, at most 0.5 ms a
// character (1000 of them in half a second). Bodies built before the first step find their pairs
// in that step's broad phase, so the benchmark builds as a level load does.
void BM_CreateCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ash::Engine::Reset();
        ash::InstallPhysics();
        auto* floor = ash::GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<ash::BoxCollider>()->SetSize({20, 1, 20});
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            auto* g = ash::GameObject::Create("Zombie");
            g->transform()->SetPosition({0.01f * float(i % 10), 0.95f, 0.01f * float(i / 10 % 10)});
            auto* rb = g->AddComponent<ash::Rigidbody>();
            rb->SetMass(70);
            auto* cap = g->AddComponent<ash::CapsuleCollider>();
            cap->SetRadius(0.3f);
            cap->SetHeight(1.8f);
            for (float y : {0.4f, 1.4f}) {
                auto* part = ash::GameObject::Create("Part", g->transform());
                part->transform()->SetLocalPosition({0, y - 0.95f, 0});
                part->AddComponent<ash::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
            }
        }
        state.PauseTiming();
        ash::Engine::Reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_CreateCrowd)->RangeMultiplier(2)->Range(125, 1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
