#include "engine/nav/NavigationSystem.h"

#include <chrono>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace ash {

NavigationSystem::NavigationSystem() { order = -10; }

NavigationSystem::~NavigationSystem() { Abandon(); }

NavigationSystem* NavigationSystem::Current() { return Engine::Get().FindSubsystem<NavigationSystem>(); }

void NavigationSystem::BeginFrame() {
    if (running_.valid() && running_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Install(running_.get());
        if (pending_) {
            Request next = std::move(*pending_);
            pending_.reset();
            Start(std::move(next));
        }
    }
}

void NavigationSystem::SceneUnloaded() { Clear(); }

void NavigationSystem::Build(std::vector<nav::BuildSource> sources, const nav::BuildSettings& settings) {
    Abandon();
    Install(nav::BuildNavData(std::move(sources), settings, nullptr));
}

void NavigationSystem::Update(std::vector<nav::BuildSource> sources, const nav::BuildSettings& settings) {
    auto t0 = std::chrono::steady_clock::now();
    Request r{std::move(sources), settings};
    if (running_.valid())
        pending_ = std::move(r);
    else
        Start(std::move(r));
    lastUpdateCallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void NavigationSystem::Start(Request r) {
    // The worker owns its inputs and a reference to the mesh it starts from; it shares nothing
    // mutable with the main thread.
    std::shared_ptr<const nav::NavData> previous = current_;
    running_ = std::async(std::launch::async, [r = std::move(r), previous]() mutable {
        return nav::BuildNavData(std::move(r.sources), r.settings, previous.get());
    });
}

void NavigationSystem::FinishUpdates() {
    while (running_.valid()) {
        running_.wait();
        BeginFrame();
    }
}

void NavigationSystem::Clear() {
    Abandon();
    if (current_) {
        current_.reset();
        ++version_;
    }
}

void NavigationSystem::Abandon() {
    pending_.reset();
    if (running_.valid()) running_.wait();
    running_ = {};
}

void NavigationSystem::Install(std::shared_ptr<nav::NavData> d) {
    if (!d->problem.empty()) Debug::Log(d->problem);
    current_ = std::move(d);
    ++version_;
}

}  // namespace ash
