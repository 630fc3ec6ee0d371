/*
 * Gives components their view of the object they are attached to and passes enabling and routine
 * calls on to the engine. Without an object the lookups fall back to null or fixed texts.
 */
#include "engine/core/Component.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace ash {

// Only the Object part and the switch are copied; the object pointer, lifecycle flags and update
// slots keep their defaults, so a copy starts unattached and not yet awoken.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    // Static because a reference to it is returned.
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

const std::string& Component::tag() const {
    static const std::string none = "Untagged";
    return gameObject_ ? gameObject_->tag : none;
}

bool Component::CompareTag(std::string_view t) const { return tag() == t; }

void Component::SetEnabled(bool on) {
    // Setting the same value again must not reach the engine as a change.
    if (enabled_ == on) return;
    enabled_ = on;
    Engine::Get().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroying_;
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (destroying_ || !gameObject_ || !gameObject_->activeInHierarchy()) {
        // A routine cannot start on an inactive or dying object; the frame is dropped with the Routine.
        Debug::Log("routine not started: " + name() + " is inactive");
        return {};
    }
    return Engine::Get().scheduler().Start(*this, std::move(routine));
}

void Component::StopCoroutine(Coroutine c) { Engine::Get().scheduler().Stop(c); }

void Component::StopAllCoroutines() { Engine::Get().scheduler().StopAll(instanceId()); }

}  // namespace ash
