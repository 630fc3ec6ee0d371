// Per-frame costs of the engine core: component Update dispatch and routine resumption.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace {

class Ticker : public ash::Component {
    ASH_COMPONENT(Ticker)
public:
    int ticks = 0;
    // The body is a single increment, so a timed frame measures mainly how the engine reaches each
    // component, not work done inside it.
    void Update() override { ++ticks; }
};
ASH_DEFINE_COMPONENT(Ticker)
void Ticker::Reflect(ash::TypeInfo&) {}

class Waiter : public ash::Component {
    ASH_COMPONENT(Waiter)
public:
    int resumes = 0;
    // The loop has no exit: each pass suspends at NextFrame and counts one resumption when the
    // engine continues it, so the number of live routines stays constant while frames are timed.
    ash::Routine LoopRoutine() {
        for (;;) {
            co_await ash::NextFrame{};
            ++resumes;
        }
    }
};
ASH_DEFINE_COMPONENT(Waiter)
void Waiter::Reflect(ash::TypeInfo&) {}

constexpr int kCount = 10'000;

// One frame with 10,000 components that have an Update; reported per component.
void BM_UpdateDispatch(benchmark::State& state) {
    ash::Engine::Reset();
    for (int i = 0; i < kCount; ++i) ash::GameObject::Create("t")->AddComponent<Ticker>();
    ash::Engine& e = ash::Engine::Get();
    // This frame runs outside the timed loop, so one-off work on freshly created components does
    // not count in the result.
    e.Frame(1.0f / 60);
    for (auto _ : state) e.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
    // kIsRate divides the count by the elapsed time and kInvert turns that round into seconds per
    // component. A 50 µs frame over 10,000 components gives 5e-9, which is 5 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
    ash::Engine::Reset();
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 routines each resuming once; reported per resumption.
void BM_RoutineResume(benchmark::State& state) {
    ash::Engine::Reset();
    for (int i = 0; i < kCount; ++i) {
        auto* w = ash::GameObject::Create("w")->AddComponent<Waiter>();
        w->StartCoroutine(w->LoopRoutine());
    }
    ash::Engine& e = ash::Engine::Get();
    // As in the dispatch benchmark, the first frame after starting the routines is left untimed.
    e.Frame(1.0f / 60);
    for (auto _ : state) e.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
    ash::Engine::Reset();
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
