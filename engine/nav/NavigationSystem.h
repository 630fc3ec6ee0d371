#pragma once

// Internal to the navigation module: the subsystem that owns the current mesh, runs updates on a
// worker thread and keeps the list of live modifier volumes.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/nav/NavMeshBuild.h"

namespace ash {

class NavMeshModifierVolume;

class NavigationSystem final : public Subsystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    static NavigationSystem* Current();

    // An update goes in place here, before anything of the frame queries the mesh, at the start of
    // the kInstallFrames-th frame after it was started (waiting for the worker if it has not
    // finished by then, which at 60 frames a second it has). A fixed frame rather than "when the
    // worker is done" keeps runs with the same input and seed the same.
    void BeginFrame() override;
    static constexpr int kInstallFrames = 3;
    // The level's mesh goes with its scene.
    void SceneUnloaded() override;

    // Builds now and puts the mesh in place; a running update is abandoned.
    void Build(std::vector<nav::BuildSource> sources, const nav::BuildSettings& settings);
    // Starts building on the worker from these sources; while one build runs, the latest further
    // request waits for it (earlier waiting ones are superseded).
    void Update(std::vector<nav::BuildSource> sources, const nav::BuildSettings& settings);
    bool updateRunning() const { return running_.valid() || pending_.has_value(); }
    // Waits for the running and waiting updates and puts the result in place.
    void FinishUpdates();
    void Clear();

    const nav::NavData* data() const { return current_.get(); }
    uint64_t version() const { return version_; }

    std::vector<NavMeshModifierVolume*> volumes;

private:
    struct Request {
        std::vector<nav::BuildSource> sources;
        nav::BuildSettings settings;
    };
    void Start(Request r);
    void InstallRunning();
    void Install(std::shared_ptr<nav::NavData> d);
    void Abandon();

    std::shared_ptr<nav::NavData> current_;
    std::future<std::shared_ptr<nav::NavData>> running_;
    std::optional<Request> pending_;
    uint64_t frames_ = 0;       // frames begun
    uint64_t installAt_ = 0;    // frame at whose start the running update goes in place
    uint64_t version_ = 0;
};

}  // namespace ash
