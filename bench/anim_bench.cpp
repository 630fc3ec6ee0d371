// Per-frame cost of animation: characters walking with footstep events delivered to a component,
// the parameter writes the game makes every physics step, and loading a controller file.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace {

class Feet : public ash::Component {
    ASH_COMPONENT(Feet)
public:
    int steps = 0;
    void Step(const std::string&) { ++steps; }
};
ASH_DEFINE_COMPONENT(Feet)
void Feet::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<Feet>(t).Event("WalkSound", &Feet::Step).Event("RunSound", &Feet::Step);
}

// A level's worth of characters (and then some): half humans, half zombies, all on the move.
void BM_AnimateCharacters(benchmark::State& state) {
    ash::Engine::Reset();
    ash::InstallAnimation();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* g = ash::GameObject::Create("c");
        auto* a = g->AddComponent<ash::Animator>();
        a->SetController(i % 2 ? "Z_AnimController" : "MaleAnimController");
        a->SetBool(i % 4 == 1 ? "isDumbWalking" : i % 4 == 3 ? "isRunning" : "isWalking", true);
        g->AddComponent<Feet>();
    }
    ash::Engine& e = ash::Engine::Get();
    for (int i = 0; i < 60; ++i) e.Frame(1.0f / 60);
    for (auto _ : state) e.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    ash::Engine::Reset();
}
BENCHMARK(BM_AnimateCharacters)->Arg(40)->Arg(1000);

// The player's movement writes two flags every physics step.
void BM_SetBool(benchmark::State& state) {
    ash::Engine::Reset();
    ash::InstallAnimation();
    auto* a = ash::GameObject::Create("p")->AddComponent<ash::Animator>();
    a->SetController("MaleAnimController");
    bool on = false;
    for (auto _ : state) {
        a->SetBool("isWalking", on);
        a->SetBool("isRunning", !on);
        on = !on;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    ash::Engine::Reset();
}
BENCHMARK(BM_SetBool);

void BM_LoadControllerFile(benchmark::State& state) {
    std::string path = ash::ContentPath("animators/MaleAnimController.json");
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(ash::AnimationLibrary::LoadFile(path, error));
}
BENCHMARK(BM_LoadControllerFile);

}  // namespace

BENCHMARK_MAIN();
