/*
 * Holds the current mesh and replaces it whole. Build goes straight to Install, while Update
 * passes its request through Start and a future, which InstallRunning collects. At most one worker
 * build runs, and a waiting request starts from the mesh just installed. The members have no lock,
 * so calls belong on one thread.
 */
#include "engine/nav/NavigationSystem.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace ash {

NavigationSystem::NavigationSystem() { order = -10; }

NavigationSystem::~NavigationSystem() { Abandon(); }

NavigationSystem* NavigationSystem::Current() { return Engine::Get().FindSubsystem<NavigationSystem>(); }

void NavigationSystem::BeginFrame() {
    ++frames_;
    if (running_.valid() && frames_ >= installAt_) InstallRunning();
}

void NavigationSystem::SceneUnloaded() { Clear(); }

void NavigationSystem::Build(std::vector<nav::BuildSource> sources, const nav::BuildSettings& settings) {
    Abandon();
    Install(nav::BuildNavData(std::move(sources), settings, nullptr));
}

void NavigationSystem::Update(std::vector<nav::BuildSource> sources, const nav::BuildSettings& settings) {
    Request r{std::move(sources), settings};
    if (running_.valid())
        pending_ = std::move(r);
    else
        Start(std::move(r));
}

void NavigationSystem::Start(Request r) {
    // The worker owns its inputs and a reference to the mesh it starts from; it shares nothing
    // mutable with the main thread.
    std::shared_ptr<const nav::NavData> previous = current_;
    // An update started during frame 10 goes in at the start of frame 13.
    installAt_ = frames_ + kInstallFrames;
    running_ = std::async(std::launch::async, [r = std::move(r), previous]() mutable {
        return nav::BuildNavData(std::move(r.sources), r.settings, previous.get());
    });
}

void NavigationSystem::FinishUpdates() {
    while (running_.valid()) InstallRunning();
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
    // The build cannot be cancelled, so this blocks until it ends; the result is then discarded
    // without being installed.
    if (running_.valid()) running_.wait();
    running_ = {};
}

void NavigationSystem::InstallRunning() {
    Install(running_.get());
    if (pending_) {
        Request next = std::move(*pending_);
        // A moved-from optional still holds a value; without the reset, FinishUpdates would keep
        // starting emptied requests and never end.
        pending_.reset();
        Start(std::move(next));
    }
}

void NavigationSystem::Install(std::shared_ptr<nav::NavData> d) {
    if (!d->problem.empty()) Debug::Log(d->problem);
    current_ = std::move(d);
    ++version_;
}

}  // namespace ash
