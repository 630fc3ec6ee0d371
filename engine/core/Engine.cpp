/*
 * Drives the game one Frame at a time and decides when components wake, start, update and die.
 * After Awake, GoLive puts an enabled component in the callback lists and the start queue, and
 * GoDormant takes it out of the lists again. Pending starts and delayed destructions are queued by
 * instance id and resolved when due, because callbacks can destroy their targets first. Destroyed
 * objects and components move to graveyards that Frame empties as its last step, so raw pointers
 * on the call stack stay valid until then. Between BeginConstruction and EndConstruction, wake-ups
 * are held back.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace ash {

namespace {

Engine* gEngine = nullptr;

// Runs one engine callback; a failure in game code is logged and the frame goes on.
template <class F>
void Guarded(const Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::Log(std::string(what) + " of " + c->type().name + " on " + c->name() + " failed: " + e.what());
    }
}

}  // namespace

Engine& Engine::Get() {
    if (!gEngine) gEngine = new Engine();
    return *gEngine;
}

void Engine::Reset() {
    if (gEngine) {
        // The pointer is cleared only after the delete, so OnDestroy callbacks that call Get
        // during the teardown reach this engine instead of creating a second one.
        delete gEngine;
        gEngine = nullptr;
    }
    Time::Reset();
    Input::Reset();
}

Engine::Engine() {
    scenes_.push_back(SceneRoots{kSurvivorScene, {}});
    // The first scene gets handle 2, since 1 belongs to the survivors, and build index -1 because
    // it was not loaded from the build list.
    activeScene_ = Scene{nextSceneHandle_++, -1, "Untitled"};
    scenes_.push_back(SceneRoots{activeScene_.handle, {}});
}

Engine::~Engine() {
    // Tear down in a safe order: routines first (they hold component pointers), then objects.
    scheduler_.Clear();
    for (auto& s : scenes_) {
        // A copy, because DestroyNow erases each root from the list being walked.
        auto roots = s.roots;
        for (GameObject* g : roots) DestroyNow(g);
    }
    // Templates are in no root list, so they are found through objects_. Objects destroyed above
    // have already moved to the graveyard, and children go with their parents.
    std::vector<GameObject*> rest;
    for (auto& o : objects_) rest.push_back(o.get());
    for (GameObject* g : rest)
        if (!g->transform()->parent()) DestroyNow(g);
    // Cleared again because OnDisable and OnDestroy callbacks may have started new routines.
    scheduler_.Clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    objects_.clear();
    subsystems_.clear();
}

void Engine::AddSubsystem(std::shared_ptr<Subsystem> s) {
    subsystems_.push_back(std::move(s));
    // The stable sort keeps subsystems of equal order in the sequence they were added.
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
}

// An unknown handle gets an empty entry. The returned reference holds only until scenes_ next
// gains or loses an entry, so use it before another call that may do so.
std::vector<GameObject*>& Engine::RootsOf(int sceneHandle) {
    for (auto& s : scenes_)
        if (s.handle == sceneHandle) return s.roots;
    scenes_.push_back(SceneRoots{sceneHandle, {}});
    return scenes_.back().roots;
}

std::vector<int> Engine::LoadedSceneHandles() const {
    // The active scene first, so paths resolve to the level's own objects before the survivors'.
    std::vector<int> out{activeScene_.handle};
    for (const auto& s : scenes_)
        if (s.handle != activeScene_.handle) out.push_back(s.handle);
    return out;
}

void Engine::AdoptObject(std::unique_ptr<GameObject> obj) {
    // The object's place in objects_, which lets DestroyObjectTree remove it without a search.
    obj->engineIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
}

void Engine::BeginConstruction() { ++constructionDepth_; }

void Engine::EndConstruction() {
    // Only the outermost call awakens anything: at depth 2 the first call leaves 1 and returns.
    if (--constructionDepth_ > 0) return;
    // Creation steps for everything built meanwhile, parents before children, in creation order.
    std::vector<ObjectId> ids;
    for (GameObject* g : constructed_) ids.push_back(g->instanceId());
    // Emptied before the first Awake, since an Awake may build more objects and so fill this list
    // again.
    constructed_.clear();
    for (ObjectId id : ids)
        if (auto* g = static_cast<GameObject*>(Object::Resolve(id))) Awaken(g);
}

void Engine::ComponentAdded(Component* c) {
    GameObject* g = c->gameObject();
    if (g->isTemplate()) return;
    if (constructionDepth_ > 0) {
        // Awakened at the end of construction (already awake components are skipped then).
        if (constructed_.empty() || constructed_.back() != g) constructed_.push_back(g);
        return;
    }
    if (g->activeInHierarchy()) {
        ObjectId id = c->instanceId();
        // Set before the call, so that an Awake that toggles its own component or object is not
        // run a second time.
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c, "Awake", [&] { c->Awake(); });
        }
        // Awake may have destroyed the component or deactivated its object, so both are checked
        // again before it goes live.
        if (Object::Resolve(id) && g->activeInHierarchy()) GoLive(c);
    }
}

void Engine::Awaken(GameObject* g) {
    if (g->isTemplate() || !g->activeInHierarchy() || g->destroying_) return;
    // Components added during another's Awake are handled by ComponentAdded; walk a snapshot.
    std::vector<ObjectId> comps;
    for (auto& c : g->components_) comps.push_back(c->instanceId());
    for (ObjectId id : comps) {
        auto* c = static_cast<Component*>(Object::Resolve(id));
        if (!c || c->awoken_ || !g->activeInHierarchy()) continue;
        c->awoken_ = true;
        Guarded(c, "Awake", [&] { c->Awake(); });
        // Each component gets Awake and then OnEnable before the next one's Awake. A disabled
        // component still wakes, but GoLive turns it away.
        if (Object::Resolve(id) && g->activeInHierarchy()) GoLive(c);
    }
}

void Engine::GoLive(Component* c) {
    if (c->live_ || !c->enabled_ || c->destroying_) return;
    // Set before OnEnable, so a component that disables itself there passes through GoDormant
    // properly and leaves the lists again.
    c->live_ = true;
    uint32_t cb = c->type().callbacks;
    if (cb & kHasUpdate) Register(update_, c, c->updateSlot_);
    if (cb & kHasFixedUpdate) Register(fixedUpdate_, c, c->fixedSlot_);
    if (cb & kHasLateUpdate) Register(lateUpdate_, c, c->lateSlot_);
    // The start is queued by id, and GoDormant does not remove it; RunStarts sorts out entries
    // that no longer apply.
    if (!c->started_) pendingStart_.push_back(c->instanceId());
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
}

void Engine::GoDormant(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    // Unregister ignores a negative slot, so the callback flags need no check here.
    Unregister(update_, c->updateSlot_);
    Unregister(fixedUpdate_, c->fixedSlot_);
    Unregister(lateUpdate_, c->lateSlot_);
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void Engine::ComponentEnabledChanged(Component* c) {
    GameObject* g = c->gameObject();
    if (g->isTemplate() || constructionDepth_ > 0) return;
    if (c->enabled_ && g->activeInHierarchy()) {
        if (!c->awoken_) {
            c->awoken_ = true;
            Guarded(c, "Awake", [&] { c->Awake(); });
        }
        GoLive(c);
    } else {
        // This does not stop the component's routines; deactivating the object or destroying the
        // component does.
        GoDormant(c);
    }
}

void Engine::ObjectActivationChanged(GameObject* g) {
    if (g->isTemplate()) return;
    if (constructionDepth_ > 0) return;  // EndConstruction awakens what is active by then
    if (g->activeInHierarchy()) {
        // Awaken brings up components that have not woken yet, and the loop re-enables those that
        // woke before an earlier deactivation. GoLive skips the ones already live. Children of g
        // are not visited here.
        Awaken(g);
        for (auto& c : g->components_)
            if (c->awoken_) GoLive(c.get());
    } else {
        for (auto& c : g->components_) {
            GoDormant(c.get());
            // Routines stop when their object is deactivated.
            scheduler_.StopAll(c->instanceId());
        }
    }
}

void Engine::Register(CallbackList& list, Component* c, int& slot) {
    slot = static_cast<int>(list.items.size());
    list.items.push_back(c);
}

void Engine::Unregister(CallbackList& list, int& slot) {
    if (slot < 0) return;
    // The entry is nulled, not erased, so a Dispatch in progress keeps its indices and the other
    // components keep their slots.
    list.items[static_cast<size_t>(slot)] = nullptr;
    ++list.holes;
    slot = -1;
}

void Engine::Compact(CallbackList& list, int Component::*slot) {
    // Compacts only outside a dispatch and when the holes are at least half of size plus 16. A
    // list of 100 waits for 58 holes, since 57 * 2 = 114 is below 116; a list shorter than 16
    // never qualifies.
    if (dispatchDepth_ > 0 || list.holes * 2 < list.items.size() + 16) return;
    size_t w = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        // The remaining components keep their order, and each one's slot must follow it to the new
        // index or a later Unregister would null another component's entry.
        c->*slot = static_cast<int>(w);
        list.items[w++] = c;
    }
    list.items.resize(w);
    list.holes = 0;
}

void Engine::Dispatch(CallbackList& list, void (Component::*fn)()) {
    ++dispatchDepth_;
    // Components that join during the pass wait for the next one.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        // Read afresh at each step, because an earlier callback may have nulled this entry or made
        // the vector reallocate.
        Component* c = list.items[i];
        if (!c) continue;
        try {
            (c->*fn)();
        } catch (const std::exception& e) {
            Debug::Log("update of " + c->type().name + " failed: " + e.what());
        }
    }
    --dispatchDepth_;
}

void Engine::RunStarts() {
    while (!pendingStart_.empty()) {
        std::vector<ObjectId> batch;
        // Starts queued by a Start land in the emptied list and run in the next round of the loop,
        // still before the caller dispatches updates.
        batch.swap(pendingStart_);
        for (ObjectId id : batch) {
            auto* c = static_cast<Component*>(Object::Resolve(id));
            // A component disabled and enabled again before its Start is in the queue twice; the
            // started_ test drops the second entry.
            if (!c || c->started_) continue;
            if (!c->live_) continue;  // queued again when it is next enabled
            c->started_ = true;
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
}

void Engine::FixedSteps() {
    const float fdt = Time::fixedDeltaTime;
    // A step of zero or less would keep the loop below from ending.
    if (fdt <= 0.0f) return;
    // Steps catch up with game time and the rest carries over: with a step of 0.02 and time at
    // 0.05, steps run at 0.02 and 0.04, and 0.01 is left. The small tolerance keeps rounding from
    // delaying a step that is due.
    while (Time::fixedTime + fdt <= Time::time + 1e-7) {
        Time::fixedTime += fdt;
        Time::inFixedTimeStep = true;
        RunStarts();
        Dispatch(fixedUpdate_, &Component::FixedUpdate);
        for (auto& s : std::vector<std::shared_ptr<Subsystem>>(subsystems_)) s->FixedStep(fdt);
        scheduler_.RunFixedPass();
        Time::inFixedTimeStep = false;
    }
}

void Engine::Frame(float realDelta) {
    if (realDelta < 0.0f) realDelta = 0.0f;
    ++Time::frameCount;
    Time::unscaledDeltaTime = realDelta;
    Time::unscaledTime += realDelta;
    Time::realtimeSinceStartup += realDelta;
    // Capped first, then scaled: with a maximum of 0.1 and a scale of 2, a frame of 0.5 s moves
    // game time by 0.2. The cap also limits how many fixed steps one slow frame can cause, while
    // the unscaled clocks above take the full delta.
    Time::deltaTime = std::min(realDelta, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;

    // One snapshot serves the whole frame, so a subsystem added meanwhile gets its BeginFrame
    // before its other frame calls. FixedSteps reads the current list instead.
    auto subs = subsystems_;
    for (auto& s : subs) s->BeginFrame();
    FixedSteps();
    // Needed even after FixedSteps, which runs no starts in a frame without a fixed step.
    RunStarts();
    Dispatch(update_, &Component::Update);
    scheduler_.RunFramePass();
    for (auto& s : subs) s->Animate(Time::deltaTime);
    Dispatch(lateUpdate_, &Component::LateUpdate);
    for (auto& s : subs) s->Render();
    scheduler_.RunEndOfFramePass();
    ProcessDestroys();
    DoPendingLoad();
    for (auto& s : subs) s->EndFrame();
    Compact(update_, &Component::updateSlot_);
    Compact(fixedUpdate_, &Component::fixedSlot_);
    Compact(lateUpdate_, &Component::lateSlot_);
    graveyard_.clear();
    componentGraveyard_.clear();
}

void Engine::Run(float seconds, float frameDelta) {
    // Rounded to the nearest whole frame: 0.1 s at 0.03 gives 3 frames, 0.11 s gives 4. frameDelta
    // must not be zero.
    int frames = static_cast<int>(seconds / frameDelta + 0.5f);
    for (int i = 0; i < frames; ++i) Frame(frameDelta);
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    ForEachLiveComponent([&](Component& c) { Guarded(&c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}

void Engine::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
    // Ids are gathered first because fn may add or destroy objects. A component destroyed by an
    // earlier call is skipped; one merely disabled meanwhile is still visited.
    std::vector<ObjectId> ids;
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (c->live_) ids.push_back(c->instanceId());
    for (ObjectId id : ids)
        if (auto* c = static_cast<Component*>(Object::Resolve(id))) fn(*c);
}

void Engine::ScheduleDestroy(Object* o, float delay) {
    // The delay counts in scaled game time, so it stands still while the time scale is zero. A
    // negative delay counts as zero.
    pendingDestroy_.push_back(PendingDestroy{o->instanceId(), Time::time + std::max(0.0f, delay)});
}

void Engine::ProcessDestroys() {
    if (pendingDestroy_.empty()) return;
    std::vector<PendingDestroy> due, later;
    for (auto& p : pendingDestroy_) (p.at <= Time::time + 1e-9 ? due : later).push_back(p);
    // Swapped before anything is destroyed, so destructions scheduled by OnDestroy join the
    // remaining queue and wait for the next pass.
    pendingDestroy_.swap(later);
    for (auto& p : due)
        if (Object* o = Object::Resolve(p.id)) DestroyNow(o);
}

void Engine::DestroyNow(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        if (g->destroying_) return;
        DestroyObjectTree(g);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (c->destroying_) return;
        if (c == c->gameObject()->transform()) {
            Debug::Log("cannot destroy the Transform of " + c->name() + "; destroy the object instead");
            return;
        }
        DestroyComponent(c);
    }
}

void Engine::DestroyComponent(Component* c) {
    GameObject* g = c->gameObject();
    // Marked first, so a callback below can neither make the component live again nor destroy it
    // twice.
    c->destroying_ = true;
    GoDormant(c);
    scheduler_.StopAll(c->instanceId());
    if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    c->Retire();
    auto it = std::find_if(g->components_.begin(), g->components_.end(), [&](auto& p) { return p.get() == c; });
    if (it != g->components_.end()) {
        // Kept until the frame ends, because the component may be destroying itself from one of
        // its own methods.
        componentGraveyard_.push_back(std::move(*it));
        g->components_.erase(it);
    }
}

void Engine::DestroyObjectTree(GameObject* root) {
    // Collect the subtree, mark it, and take it out of the hierarchy first so that callbacks run
    // during destruction no longer find it.
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        all.push_back(g);
        g->destroying_ = true;
        for (Transform* c : g->transform_->children()) stack.push_back(c->gameObject());
    }
    Transform* rt = root->transform_;
    if (Transform* p = rt->parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), rt), ch.end());
        rt->parent_ = nullptr;
    } else if (!root->isTemplate()) {
        auto& roots = RootsOf(root->scene_);
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    }
    // Three passes over the whole tree: every component goes dormant, then those that woke get
    // OnDestroy, then everything retires. No OnDestroy runs while a part of the tree is still
    // live.
    for (GameObject* g : all)
        for (auto& c : g->components_) {
            c->destroying_ = true;
            GoDormant(c.get());
            scheduler_.StopAll(c->instanceId());
        }
    for (GameObject* g : all)
        for (auto& c : g->components_)
            if (c->awoken_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
    for (GameObject* g : all) {
        for (auto& c : g->components_) c->Retire();
        g->Retire();
    }
    for (GameObject* g : all) {
        size_t i = g->engineIndex_;
        if (i < objects_.size() && objects_[i].get() == g) {
            graveyard_.push_back(std::move(objects_[i]));
            // The last object fills the gap: removing index 1 of 5 moves the object at 4 to 1 and
            // updates its stored index. objects_ therefore does not keep creation order.
            if (i + 1 != objects_.size()) {
                objects_[i] = std::move(objects_.back());
                objects_[i]->engineIndex_ = i;
            }
            objects_.pop_back();
        }
    }
}

void Engine::MarkSurvivor(GameObject* g) {
    if (g->isTemplate()) return;
    // The whole tree under g's root moves, even when g is a child, because scenes are unloaded
    // root by root.
    Transform* root = g->transform_->root();
    GameObject* r = root->gameObject();
    if (r->scene_ == kSurvivorScene) return;
    auto& roots = RootsOf(r->scene_);
    roots.erase(std::remove(roots.begin(), roots.end(), r), roots.end());
    RootsOf(kSurvivorScene).push_back(r);
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject()->scene_ = kSurvivorScene;
        stack.insert(stack.end(), t->children_.begin(), t->children_.end());
    }
}

void Engine::UnloadScene(int handle) {
    auto roots = RootsOf(handle);
    for (GameObject* g : roots)
        if (Object::Resolve(g->instanceId())) DestroyNow(g);
    // Removed only after the destructions, since they call RootsOf, which would add the entry
    // again.
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.handle == handle; }),
                  scenes_.end());
    // Delayed destructions of the old scene's objects are moot now.
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [](auto& p) { return !Object::Resolve(p.id); }),
                          pendingDestroy_.end());
    for (auto& s : std::vector<std::shared_ptr<Subsystem>>(subsystems_)) s->SceneUnloaded();
}

bool Engine::BuildScene(int buildIndex) {
    UnloadScene(activeScene_.handle);
    activeScene_ = Scene{nextSceneHandle_++, buildIndex, "Scene " + std::to_string(buildIndex)};
    scenes_.push_back(SceneRoots{activeScene_.handle, {}});
    bool ok = true;
    BeginConstruction();
    if (builder_) {
        try {
            ok = builder_(buildIndex);
        } catch (const std::exception& e) {
            Debug::Log("scene " + std::to_string(buildIndex) + " failed to build: " + e.what());
            ok = false;
        }
    }
    // Runs even when the builder failed, which is why its exception is caught above: the depth
    // must come back down, and whatever was built still wakes.
    EndConstruction();
    // The scene-loaded notification, for subscribers still alive.
    auto callbacks = sceneLoaded_;
    for (auto& cb : callbacks) {
        if (cb.hasOwner && !Object::Resolve(cb.owner)) continue;
        try {
            cb.fn(activeScene_);
        } catch (const std::exception& e) {
            Debug::Log(std::string("scene-loaded handler failed: ") + e.what());
        }
    }
    sceneLoaded_.erase(std::remove_if(sceneLoaded_.begin(), sceneLoaded_.end(),
                                      [](auto& cb) { return cb.hasOwner && !Object::Resolve(cb.owner); }),
                       sceneLoaded_.end());
    return ok;
}

void Engine::DoPendingLoad() {
    if (pendingLoad_ < 0) return;
    int index = pendingLoad_;
    // Cleared before the build, so a LoadScene made while the new scene wakes is kept for the next
    // frame.
    pendingLoad_ = -1;
    BuildScene(index);
}

std::vector<GameObject*> Scene::GetRootGameObjects() const { return Engine::Get().RootsOf(handle); }

void SceneManager::SetBuilder(SceneBuilder builder, int sceneCount) {
    Engine& e = Engine::Get();
    e.builder_ = std::move(builder);
    e.sceneCount_ = sceneCount;
}

int SceneManager::sceneCountInBuildSettings() { return Engine::Get().sceneCount_; }

void SceneManager::LoadScene(int buildIndex) {
    Engine& e = Engine::Get();
    // A scene count of zero turns the upper limit off.
    if (buildIndex < 0 || (e.sceneCount_ > 0 && buildIndex >= e.sceneCount_)) {
        Debug::Log("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    // A later request in the same frame replaces this one.
    e.pendingLoad_ = buildIndex;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    Engine& e = Engine::Get();
    // Drops any queued load, which would otherwise replace this scene at the end of the frame.
    e.pendingLoad_ = -1;
    return e.BuildScene(buildIndex);
}

Scene SceneManager::GetActiveScene() { return Engine::Get().activeScene_; }

bool SceneManager::loadPending() { return Engine::Get().pendingLoad_ >= 0; }

int SceneManager::AddSceneLoaded(Component* owner, std::function<void(const Scene&)> fn) {
    Engine& e = Engine::Get();
    int id = e.nextCallbackId_++;
    // With an owner, the subscription ends when that component is gone; without one, it lasts
    // until RemoveSceneLoaded or an engine reset.
    e.sceneLoaded_.push_back(
        Engine::LoadedCallback{id, owner ? owner->instanceId() : ObjectId{}, owner != nullptr, std::move(fn)});
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    auto& v = Engine::Get().sceneLoaded_;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& cb) { return cb.id == id; }), v.end());
}

}  // namespace ash
