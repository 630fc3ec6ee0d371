#pragma once

// Internal to the navigation module: the subsystem that owns the current mesh, runs updates on a
// worker thread and keeps the lists of live volumes and agents.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/nav/NavMeshBuild.h"

namespace ash {

class NavMeshAgent;
class NavMeshModifierVolume;

class NavigationSystem final : public Subsystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    static NavigationSystem* Current();

    // A finished update goes in place here, before anything of the frame queries the mesh.
    void BeginFrame() override;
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
    // Main-thread time of the last call to Update, seconds (gathering excluded).
    double lastUpdateCallSeconds = 0.0;

    std::vector<NavMeshModifierVolume*> volumes;
    std::vector<NavMeshAgent*> agents;

private:
    struct Request {
        std::vector<nav::BuildSource> sources;
        nav::BuildSettings settings;
    };
    void Start(Request r);
    void Install(std::shared_ptr<nav::NavData> d);
    void Abandon();

    std::shared_ptr<nav::NavData> current_;
    std::future<std::shared_ptr<nav::NavData>> running_;
    std::optional<Request> pending_;
    uint64_t version_ = 0;
};

}  // namespace ash
