#include "engine/anim/AnimationSystem.h"

#include <cmath>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

namespace ash {

namespace {

uint64_t Key(ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; }

Animator* Live(ObjectId id) {
    auto* a = static_cast<Animator*>(Object::Resolve(id));
    return a && a->isActiveAndEnabled() ? a : nullptr;
}

}  // namespace

void AnimationSystem::Register(const Animator& animator) {
    if (registered_.insert(Key(animator.instanceId())).second) animators_.push_back(animator.instanceId());
}

void AnimationSystem::LogOnce(const std::string& key, const std::string& line) {
    if (said_.insert(key).second) Debug::Log(line);
}

void AnimationSystem::Animate(float dt) {
    if (!scanned_) {
        // Animators enabled before the subsystem was installed never registered; pick them up once.
        scanned_ = true;
        Engine::Get().ForEachLiveComponent([this](Component& c) {
            if (auto* a = dynamic_cast<Animator*>(&c)) Register(*a);
        });
    }
    // Animators enabled by an event during this pass join on the next frame.
    const size_t count = animators_.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        ObjectId id = animators_[i];
        Animator* a = Live(id);
        if (!a) {
            registered_.erase(Key(id));  // enabled again later, it registers again
            continue;
        }
        animators_[kept++] = id;
        float rate = std::isfinite(a->speed) && a->speed > 0.0f ? a->speed : 0.0f;
        fired_.clear();
        a->Advance(dt * rate, fired_);
        for (const auto& f : fired_) {
            // A handler may destroy or disable the animator or restart it; the rest of its events are then void.
            a = Live(id);
            if (!a || a->epoch() != f.epoch) break;
            Deliver(*a, f.clip->events[f.index]);
        }
    }
    // Keep the ones registered during the pass (they sit after `count`).
    for (size_t i = count; i < animators_.size(); ++i) animators_[kept++] = animators_[i];
    animators_.resize(kept);
}

void AnimationSystem::Deliver(Animator& animator, const AnimationEvent& event) {
    GameObject* go = animator.gameObject();
    receivers_.clear();
    for (Component* c : go->GetComponents<Component>()) receivers_.push_back(c->instanceId());
    const std::string objectName = go->name;
    bool answered = false;
    for (ObjectId rid : receivers_) {
        // Switched-off components still answer: a non-player human's component is switched off when it is
        // killed, and its death animation must still tell it the body is down. Skipped are components
        // destroyed, and objects deactivated, by an earlier receiver.
        auto* c = static_cast<Component*>(Object::Resolve(rid));
        if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
        const auto& events = c->type().events;
        auto it = events.find(event.function);
        if (it == events.end()) continue;
        answered = true;
        try {
            it->second(*c, event.argument);
        } catch (const std::exception& e) {
            Debug::Log("animation event " + event.function + " of " + c->type().name + " on " + objectName +
                       " failed: " + e.what());
        }
    }
    if (!answered)
        LogOnce("event " + event.function + " " + objectName,
                "animation event " + event.function + " on " + objectName + " has no receiver");
}

void InstallAnimation() {
    TypeOf<Animator>();
    Engine& engine = Engine::Get();
    if (engine.FindSubsystem<AnimationSystem>()) return;
    auto system = std::make_shared<AnimationSystem>();
    system->order = 0;
    engine.AddSubsystem(system);
}

}  // namespace ash
