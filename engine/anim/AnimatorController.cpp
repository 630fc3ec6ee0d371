/*
 * Turns parameter, state and slot names into list indices, and lays replacement clips over a
 * controller's authored ones. The Find methods read only the maps that Index builds, so it must
 * run again whenever the lists change. An override holds one entry per base slot, so one slot
 * number addresses both its own list and the base's clips.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Debug.h"

namespace ash {

namespace {

template <class Map>
int Lookup(const Map& index, std::string_view key) {
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}

// Stands in for a missing source so an override always has a definition; it has no states.
const std::shared_ptr<const AnimatorController>& EmptyController() {
    static const std::shared_ptr<const AnimatorController> empty = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "(none)";
        c->Index();
        return c;
    }();
    return empty;
}

}  // namespace

int AnimatorController::FindParameter(std::string_view parameterName) const {
    return Lookup(parameterIndex_, parameterName);
}

int AnimatorController::FindState(std::string_view stateName) const { return Lookup(stateIndex_, stateName); }

int AnimatorController::FindSlot(std::string_view slotName) const { return Lookup(slotIndex_, slotName); }

void AnimatorController::Index() {
    parameterIndex_.clear();
    stateIndex_.clear();
    slotIndex_.clear();
    // emplace keeps the first entry, so the lowest index wins for duplicate names: slots a, b, a
    // give a = 0 and b = 1.
    for (size_t i = 0; i < parameters.size(); ++i) parameterIndex_.emplace(parameters[i].name, static_cast<int>(i));
    for (size_t i = 0; i < states.size(); ++i) stateIndex_.emplace(states[i].name, static_cast<int>(i));
    for (size_t i = 0; i < slots.size(); ++i) slotIndex_.emplace(slots[i], static_cast<int>(i));
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> source) {
    // Copying the other override's base and entries keeps nesting flat: Clip looks one level down
    // at most, and later SetClip calls on the source do not reach this copy. A null source fails
    // both casts.
    if (auto* over = dynamic_cast<const AnimatorOverrideController*>(source.get())) {
        base_ = over->base_;
        overrides_ = over->overrides_;
    } else if (auto base = std::dynamic_pointer_cast<const AnimatorController>(source)) {
        base_ = std::move(base);
    } else {
        Debug::Log("AnimatorOverrideController made without a controller; it plays nothing");
        base_ = EmptyController();
    }
    if (source) name = source->name;
    overrides_.resize(base_->slots.size());
}

const AnimationClipPtr& AnimatorOverrideController::Clip(int slot) const {
    const auto& o = overrides_[static_cast<size_t>(slot)];
    return o ? o : base_->clips[static_cast<size_t>(slot)];
}

bool AnimatorOverrideController::SetClip(std::string_view slot, AnimationClipPtr clip) {
    int i = base_->FindSlot(slot);
    if (i < 0) {
        Debug::Log("override controller " + name + ": " + base_->name + " has no clip slot \"" + std::string(slot) +
                   "\"");
        return false;
    }
    overrides_[static_cast<size_t>(i)] = std::move(clip);
    return true;
}

// Gives the clip in effect, authored or replaced; an unknown slot yields null without a log line.
AnimationClipPtr AnimatorOverrideController::GetClip(std::string_view slot) const {
    int i = base_->FindSlot(slot);
    return i < 0 ? nullptr : Clip(i);
}

}  // namespace ash
