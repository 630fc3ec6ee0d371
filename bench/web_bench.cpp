// What the web service costs a frame while requests wait on a slow server: the poll must stay
// in microseconds, never the server's seconds.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"
#include "tests/support/LoopbackServer.h"

namespace {

void BM_PollWithSlowRequestsInFlight(benchmark::State& state) {
    ashtest::LoopbackServer server;
    ash::Engine::Reset();
    ash::WebService* web = ash::InstallWeb();
    ash::WebRequestOptions options;
    options.timeoutSeconds = 60.0f;
    std::vector<std::unique_ptr<ash::WebRequest>> requests;
    for (int i = 0; i < state.range(0); ++i) {
        requests.push_back(ash::WebRequest::Get(server.Url("/endless/json"), options));
        requests.back()->Send();
    }
    for (auto _ : state) web->BeginFrame();
    state.counters["inFlight"] = static_cast<double>(web->active());
    requests.clear();
    ash::Engine::Reset();
}
BENCHMARK(BM_PollWithSlowRequestsInFlight)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
