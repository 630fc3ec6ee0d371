/*
 * Turns Bullet's contacts into enter, stay and exit callbacks on components. Gather comes first:
 * it numbers the step and merges contact points into one Touch per collider pair through Add.
 * Dispatch then compares those touches with pairs_, the memory of pairs that touched at the
 * previous step, builds the full event list, and after that calls Send for each event. Callbacks
 * may switch off or destroy colliders, so touches hold Refs and Send checks them again before each
 * call. Forget and Clear drop remembered pairs without sending an exit.
 */
#include "engine/physics/PhysicsContacts.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace ash {

namespace {

// Solid shapes count as touching up to this gap (metres): Bullet keeps resting contacts hovering
// around zero, and a small allowance stops a box at rest from flickering between exit and enter.
constexpr float kTouchGap = 0.01f;

// Slot in the high half, generation in the low half: slot 3 with generation 2 gives
// 0x0000000300000002. The same slot under another generation makes a different key.
uint64_t IdKey(ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; }

// Maps a Bullet object and child index to a collider. Without a body the node's first part answers
// whatever the index. With a body the index selects the part; one out of range, such as -1, is
// accepted when there is a single part, and otherwise gives null, which makes Add skip the point.
ColliderState* PartOf(const btCollisionObject* o, int index) {
    auto* node = static_cast<Node*>(o->getUserPointer());
    if (!node || node->parts.empty()) return nullptr;
    if (!node->body) return node->parts.front();
    if (index < 0 || size_t(index) >= node->parts.size()) return node->parts.size() == 1 ? node->parts.front() : nullptr;
    return node->parts[size_t(index)];
}

// Linear velocity plus angular velocity crossed with the arm from the centre of mass. Spinning at
// 2 rad/s about z, a point 1 m along x gains 2 m/s along y. A null body is static and gives zero.
btVector3 PointVelocity(const BodyState* b, const btVector3& p, bool earlier) {
    if (!b) return {0, 0, 0};
    const btVector3 com = b->rigid()->getCenterOfMassPosition();
    return earlier ? b->earlierVelocity + b->earlierAngular.cross(p - com) : b->preVelocity + b->preAngular.cross(p - com);
}

bool IsDynamic(const BodyState* b) { return b && !b->rb->isKinematic(); }

}  // namespace

namespace {

// Fresh contact points for a pair that involves a trigger: a persistent manifold keeps points from
// earlier steps for a while, which would let a walker "stay" in a trigger 20 cm after leaving it.
struct FreshPoints : btCollisionWorld::ContactResultCallback {
    struct Point {
        int index0, index1;
        btScalar distance;
    };
    const btCollisionObject* first = nullptr;
    std::vector<Point> points;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // The callback may name the pair in either order; indices are stored so that index0
        // belongs to first, which Gather passes to Add as o0.
        if (w0->getCollisionObject() == first) points.push_back({index0, index1, cp.getDistance()});
        else points.push_back({index1, index0, cp.getDistance()});
        return 0;
    }
};

bool HasTrigger(const btCollisionObject* o) {
    auto* node = static_cast<Node*>(o->getUserPointer());
    return node && !node->body && !node->parts.empty() && node->parts.front()->collider->isTrigger();
}

}  // namespace

void ContactTracker::Gather(btCollisionWorld& world, btCollisionDispatcher& dispatcher) {
    // Dispatch stamps this number on the pairs it sees and ends those with an older one, so it
    // must advance before each Dispatch.
    ++step_;
    touches_.clear();
    exits_.clear();
    index_.clear();
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerPairs;
    const int n = dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
        const int points = man->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        if (HasTrigger(o0) || HasTrigger(o1)) {
            // Several manifolds (one per compound part) may name the same two objects.
            auto key = std::make_pair(std::min(o0, o1), std::max(o0, o1));
            if (std::find(triggerPairs.begin(), triggerPairs.end(), key) == triggerPairs.end()) triggerPairs.push_back(key);
            continue;
        }
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& p = man->getContactPoint(i);
            Add(o0, o1, p.m_index0, p.m_index1, p.getDistance(), &p);
        }
    }
    for (auto [o0, o1] : triggerPairs) {
        FreshPoints fresh;
        fresh.first = o0;
        world.contactPairTest(const_cast<btCollisionObject*>(o0), const_cast<btCollisionObject*>(o1), fresh);
        for (const auto& p : fresh.points) Add(o0, o1, p.index0, p.index1, p.distance, nullptr);
    }
}

void ContactTracker::Add(const btCollisionObject* o0, const btCollisionObject* o1, int index0, int index1,
                         float distance, const btManifoldPoint* point) {
    ColliderState* ca = PartOf(o0, index0);
    ColliderState* cb = PartOf(o1, index1);
    if (!ca || !cb || ca == cb) return;
    if (ca->body && ca->body == cb->body) return;  // a body's own trigger
    const bool trigger = ca->collider->isTrigger() || cb->collider->isTrigger();
    // A gap of 0.005 m still counts as touching between solids, while a trigger needs a distance
    // of zero or less.
    if (distance > (trigger ? 0.0f : kTouchGap)) return;
    // Solid pairs need at least one non-kinematic body. Trigger pairs, checked next, need a body
    // on either side, and a kinematic one will do.
    if (!trigger && !IsDynamic(ca->body) && !IsDynamic(cb->body)) return;
    if (trigger && !ca->body && !cb->body) return;
    // Trigger touches come without a manifold point, so the objects' origins serve for the
    // velocities, and the fixed up normal goes unreported.
    btVector3 pa = point ? point->getPositionWorldOnA() : o0->getWorldTransform().getOrigin();
    btVector3 pb = point ? point->getPositionWorldOnB() : o1->getWorldTransform().getOrigin();
    btVector3 normal = point ? point->m_normalWorldOnB : btVector3(0, 1, 0);  // from B towards A
    btVector3 rel = PointVelocity(cb->body, pb, false) - PointVelocity(ca->body, pa, false);
    btVector3 relEarlier = PointVelocity(cb->body, pb, true) - PointVelocity(ca->body, pa, true);
    uint64_t ka = IdKey(ca->collider->instanceId()), kb = IdKey(cb->collider->instanceId());
    // The smaller id becomes a, so ids 9 and 4 give the key (4, 9) whichever order Bullet used.
    // Normal and velocities are relative to a and must flip with it. pa and pb can stay as they
    // are, since from here on they are used only for their midpoint.
    if (kb < ka) {
        std::swap(ca, cb);
        std::swap(ka, kb);
        normal = -normal;
        rel = -rel;
        relEarlier = -relEarlier;
    }
    Key key{ka, kb};
    // The size before push_back is the index the new touch will get; a known pair keeps its stored
    // index.
    auto [it, fresh] = index_.try_emplace(key, touches_.size());
    if (fresh) {
        Touch t;
        t.key = key;
        t.a = ca->ref;
        t.b = cb->ref;
        t.trigger = trigger;
        t.relativeVelocity = FromBt(rel);
        t.impactVelocity = FromBt(relEarlier);
        touches_.push_back(std::move(t));
    }
    Touch& t = touches_[it->second];
    // The fastest point speaks for the pair: that is where the impact is.
    if (FromBt(rel).sqrMagnitude() > t.relativeVelocity.sqrMagnitude()) t.relativeVelocity = FromBt(rel);
    if (FromBt(relEarlier).sqrMagnitude() > t.impactVelocity.sqrMagnitude()) t.impactVelocity = FromBt(relEarlier);
    if (!trigger)
        t.contacts.push_back(ContactPoint{FromBt((pa + pb) * 0.5f), FromBt(normal), distance, ca->collider, cb->collider});
}

void ContactTracker::Dispatch() {
    std::vector<Event> events;
    events.reserve(touches_.size());
    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        auto [it, fresh] = pairs_.try_emplace(t.key);
        if (!fresh && it->second.trigger != t.trigger) {
            // A collider became or stopped being a trigger: the old kind of touch ends first.
            Touch old;
            old.key = t.key;
            old.a = t.a;
            old.b = t.b;
            old.trigger = it->second.trigger;
            exits_.push_back(std::move(old));
            // Events hold indices rather than pointers because exits_ can reallocate as it grows.
            events.push_back({Phase::Exit, exits_.size() - 1});
            fresh = true;
        }
        it->second.a = t.a;
        it->second.b = t.b;
        it->second.trigger = t.trigger;
        it->second.step = step_;
        // A new contact reports the faster of the approach speeds over the last two steps.
        if (fresh && t.impactVelocity.sqrMagnitude() > t.relativeVelocity.sqrMagnitude())
            t.relativeVelocity = t.impactVelocity;
        events.push_back({fresh ? Phase::Enter : Phase::Stay, i});
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        // A pair without this step's stamp no longer touches, so it ends. Its exit carries the
        // colliders but no contact points.
        if (it->second.step == step_) {
            ++it;
            continue;
        }
        Touch t;
        t.key = it->first;
        t.a = it->second.a;
        t.b = it->second.b;
        t.trigger = it->second.trigger;
        exits_.push_back(std::move(t));
        events.push_back({Phase::Exit, exits_.size() - 1});
        it = pairs_.erase(it);
    }
    // Sending waits until pairs_ is no longer being walked, so a callback that leads to Forget
    // cannot invalidate the iterator.
    for (const Event& e : events) Send(e.phase, e.phase == Phase::Exit ? exits_[e.touch] : touches_[e.touch]);
}

void ContactTracker::Send(Phase phase, const Touch& t) {
    auto live = [&] {
        Collider* a = t.a.Get();
        Collider* b = t.b.Get();
        return a && b && a->state_ && b->state_;
    };
    if (!live()) return;
    for (int side = 0; side < 2; ++side) {
        Collider* self = (side == 0 ? t.a : t.b).Get();
        Collider* other = (side == 0 ? t.b : t.a).Get();
        if (!live()) return;
        // Receivers: the collider's object, then its body's object when that is another one.
        std::vector<Ref<Component>> receivers;
        GameObject* g = self->gameObject();
        // The list holds Refs because a callback may add or remove components while it is being
        // worked through.
        for (const auto& c : g->components()) receivers.emplace_back(c.get());
        Rigidbody* body = self->attachedRigidbody();
        if (body && body->gameObject() != g)
            for (const auto& c : body->gameObject()->components()) receivers.emplace_back(c.get());

        Collision col;
        if (!t.trigger) {
            col.collider = other;
            col.rigidbody = other->attachedRigidbody();
            col.gameObject = other->gameObject();
            col.transform = other->transform();
            // The touch stores b's velocity relative to a, as side 0 must see it; side 1 gets the
            // negation, with normals and collider pointers turned round to match.
            col.relativeVelocity = side == 0 ? t.relativeVelocity : -t.relativeVelocity;
            col.contacts = t.contacts;
            if (side == 1)
                for (ContactPoint& p : col.contacts) {
                    p.normal = -p.normal;
                    std::swap(p.thisCollider, p.otherCollider);
                }
        }
        for (const Ref<Component>& r : receivers) {
            if (!live()) return;
            Component* c = r.Get();
            if (!c || !c->gameObject()->activeInHierarchy()) continue;
            // A standard exception from one component is logged, and the remaining receivers still
            // get their call.
            try {
                if (t.trigger) {
                    if (phase == Phase::Enter) c->OnTriggerEnter(*other);
                    else if (phase == Phase::Stay) c->OnTriggerStay(*other);
                    else c->OnTriggerExit(*other);
                } else {
                    if (phase == Phase::Enter) c->OnCollisionEnter(col);
                    else if (phase == Phase::Stay) c->OnCollisionStay(col);
                    else c->OnCollisionExit(col);
                }
            } catch (const std::exception& e) {
                Debug::Log("contact callback of " + c->type().name + " on " + c->name() + " failed: " + e.what());
            }
        }
    }
}

// The id may be either half of a key, so the whole map is scanned. If an erased pair touches
// again, it starts with an enter.
void ContactTracker::Forget(ObjectId collider) {
    uint64_t k = IdKey(collider);
    for (auto it = pairs_.begin(); it != pairs_.end();)
        it = (it->first.first == k || it->first.second == k) ? pairs_.erase(it) : std::next(it);
}

void ContactTracker::Clear() {
    pairs_.clear();
    touches_.clear();
    exits_.clear();
    index_.clear();
}

}  // namespace ash
