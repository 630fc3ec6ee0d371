#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Subsystem.h"

namespace ash {

class Component;
class GameObject;
class Object;
class Transform;

// The runtime: owns every object, runs the frame in its fixed order, carries out destruction and
// scene loads at the end of the frame. One per process; tests Reset() it between cases.
class Engine {
public:
    static Engine& Get();
    // Destroys every object, routine and subsystem and resets time; subsystems must be added again.
    static void Reset();

    // One frame of `realDelta` seconds: input, physics steps, Update, routines, animation, LateUpdate,
    // render, end-of-frame routines, destructions, scene load.
    void Frame(float realDelta);
    // Frames of a fixed length until `seconds` of real time have passed (tests).
    void Run(float seconds, float frameDelta = 1.0f / 60.0f);

    void AddSubsystem(std::shared_ptr<Subsystem> s);
    template <class T>
    T* FindSubsystem() const {
        for (const auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    CoroutineScheduler& scheduler() { return scheduler_; }

    // Focus lost or regained: every live component's OnApplicationPause.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }

    // While a scene or a copy is being built, creation steps wait until EndConstruction.
    void BeginConstruction();
    void EndConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

    // Scene bookkeeping (used by GameObject, Transform and SceneManager).
    int activeSceneHandle() const { return activeScene_.handle; }
    const Scene& activeScene() const { return activeScene_; }
    std::vector<GameObject*>& RootsOf(int sceneHandle);
    std::vector<int> LoadedSceneHandles() const;
    static constexpr int kSurvivorScene = 1;  // objects marked to survive scene loads live here

    // Lifetime (the free functions Destroy, DestroyImmediate and Instantiate call these).
    void AdoptObject(std::unique_ptr<GameObject> obj);
    void ScheduleDestroy(Object* o, float delay);
    void DestroyNow(Object* o);
    void MarkSurvivor(GameObject* g);

    // Component state changes.
    void ComponentAdded(Component* c);
    void ComponentEnabledChanged(Component* c);
    void ObjectActivationChanged(GameObject* g);

    // Calls `fn` for each live component (application pause, diagnostics).
    void ForEachLiveComponent(const std::function<void(Component&)>& fn);

    size_t objectCount() const { return objects_.size(); }

private:
    friend class SceneManager;
    Engine();
    ~Engine();

    struct CallbackList {
        std::vector<Component*> items;
        size_t holes = 0;
    };

    void Awaken(GameObject* g);
    void GoLive(Component* c);
    void GoDormant(Component* c);
    void Register(CallbackList& list, Component* c, int& slot);
    void Unregister(CallbackList& list, int& slot);
    void Compact(CallbackList& list, int Component::*slot);
    void Dispatch(CallbackList& list, void (Component::*fn)());
    void RunStarts();
    void FixedSteps();
    void ProcessDestroys();
    void DestroyObjectTree(GameObject* g);
    void DestroyComponent(Component* c);
    void UnloadScene(int handle);
    bool BuildScene(int buildIndex);
    void DoPendingLoad();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    struct SceneRoots {
        int handle;
        std::vector<GameObject*> roots;
    };
    std::vector<SceneRoots> scenes_;
    Scene activeScene_;
    int nextSceneHandle_ = 2;

    CallbackList update_, fixedUpdate_, lateUpdate_;
    std::vector<ObjectId> pendingStart_;
    struct PendingDestroy {
        ObjectId id;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<GameObject*> constructed_;
    int constructionDepth_ = 0;
    int dispatchDepth_ = 0;

    CoroutineScheduler scheduler_;
    std::vector<std::shared_ptr<Subsystem>> subsystems_;
    bool paused_ = false;

    // Scene loading.
    SceneBuilder builder_;
    int sceneCount_ = 0;
    int pendingLoad_ = -1;
    struct LoadedCallback {
        int id;
        ObjectId owner;
        bool hasOwner;
        std::function<void(const Scene&)> fn;
    };
    std::vector<LoadedCallback> sceneLoaded_;
    int nextCallbackId_ = 1;
};

}  // namespace ash
