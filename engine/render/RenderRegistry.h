#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace ash {

// The live (enabled, active) components of one drawable kind, held by id so that a destroyed one
// simply stops resolving. Components add themselves in OnEnable and drop out in OnDisable.
template <class T>
class RenderRegistry {
public:
    static void Add(T* c) {
        if (c->registered_) return;
        c->registered_ = true;
        if (!c->listed_) {
            c->listed_ = true;
            Ids().push_back(c->instanceId());
        }
    }
    static void Remove(T* c) { c->registered_ = false; }

    // Calls fn for each registered component and drops stale entries as it goes.
    template <class F>
    static void ForEach(F&& fn) {
        auto& ids = Ids();
        size_t out = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            T* c = static_cast<T*>(Object::Resolve(ids[i]));
            if (!c) continue;
            if (!c->registered_) {
                c->listed_ = false;
                continue;
            }
            ids[out++] = ids[i];
        }
        ids.resize(out);
        // A callback may enable or disable others; walk a copy of this frame's list.
        std::vector<ObjectId> snapshot = ids;
        for (ObjectId id : snapshot)
            if (T* c = static_cast<T*>(Object::Resolve(id)); c && c->registered_) fn(*c);
    }

private:
    static std::vector<ObjectId>& Ids() {
        static std::vector<ObjectId> ids;
        return ids;
    }
};

// Bookkeeping a registered component carries; copies start unregistered.
struct RenderRegistration {
    RenderRegistration() = default;
    RenderRegistration(const RenderRegistration&) {}
    RenderRegistration& operator=(const RenderRegistration&) { return *this; }
    bool registered_ = false;
    bool listed_ = false;
};

}  // namespace ash
