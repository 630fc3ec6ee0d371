#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;
class btManifoldPoint;

namespace ash {

// Contacts and trigger overlaps between pairs of colliders, gathered from Bullet's manifolds after
// a step and handed out as enter / stay / exit. Events are read from a list made after the step, so
// callbacks may disable or destroy anything: each call first checks that both colliders are still
// in the world and the receiving component still exists.
class ContactTracker {
public:
    void Gather(btCollisionWorld& world, btCollisionDispatcher& dispatcher);
    void Dispatch();
    // A collider left the world: its pairs end without exit calls.
    void Forget(ObjectId collider);
    void Clear();

private:
    using Key = std::pair<uint64_t, uint64_t>;
    enum class Phase { Enter, Stay, Exit };
    struct Touch {
        Key key;
        Ref<Collider> a, b;
        bool trigger = false;
        Vector3 relativeVelocity;  // b relative to a, m/s, before this step
        Vector3 impactVelocity;    // the same before the previous step
        std::vector<ContactPoint> contacts;  // as seen from a
    };
    struct Event {
        Phase phase;
        size_t touch;  // index into touches_, or into exits_ for Exit
    };
    struct Pair {
        Ref<Collider> a, b;
        bool trigger = false;
        uint64_t step = 0;
    };

    void Send(Phase phase, const Touch& t);
    // One contact point between parts of two Bullet objects (point null for trigger overlaps).
    void Add(const btCollisionObject* o0, const btCollisionObject* o1, int index0, int index1, float distance,
             const btManifoldPoint* point);

    std::map<Key, Pair> pairs_;
    std::vector<Touch> touches_;
    std::vector<Touch> exits_;
    std::map<Key, size_t> index_;
    uint64_t step_ = 0;
};

}  // namespace ash
