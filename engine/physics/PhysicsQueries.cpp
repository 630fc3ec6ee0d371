// Scene queries. Bullet's broadphase finds the candidates; the exact shape tests of ShapeMath.cpp
// decide, so rays grazing box edges are exact and sphere overlaps test shapes, not centres.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace ash {

namespace {

// Rays longer than this are cut here (metres); the levels are far smaller.
constexpr float kLongestRay = 1.0e4f;

// A layer outside 0 to 31 matches no mask, which also keeps the shift defined. Mask 5 (binary 101)
// accepts layers 0 and 2 only.
bool InMask(const Collider& c, int mask) {
    int layer = c.gameObject()->layer;
    return layer >= 0 && layer < 32 && (uint32_t(mask) & (1u << layer)) != 0;
}

// The broadphase calls process for each object whose box the ray may cross, in no order of
// distance, so the nearest hit has to be kept by comparison. StartRay must fill the fields before
// the walk.
struct RayCandidates : btBroadphaseRayCallback {
    Vector3 origin, dir;
    float maxT;
    int mask;
    // Nearest only, or every hit.
    bool all = false;
    // Borrowed from the caller; must be set whenever `all` is true.
    std::vector<RaycastHit>* hits = nullptr;
    float bestT;
    ColliderState* best = nullptr;
    Vector3 bestN;

    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* node = static_cast<Node*>(obj->getUserPointer());
        if (!node) return true;
        // A body is one broadphase object with possibly several colliders, so each part gets its
        // own mask check and exact test, and one body can yield several hits.
        for (ColliderState* cs : node->parts) {
            // Rays pass through triggers, whereas OverlapSphere reports them.
            if (cs->collider->isTrigger() || !InMask(*cs->collider, mask)) continue;
            RefreshGeom(*cs);
            float t;
            Vector3 n;
            // In nearest mode the limit shrinks with each hit: after one at 8 m, a shape at 12 m
            // fails inside RayShape and one at 5 m takes over.
            float limit = all ? maxT : bestT;
            if (!RayShape(cs->geom, origin, dir, limit, t, n)) continue;
            if (all) {
                RaycastHit h;
                // Only what the walk knows is stored here; RaycastAll completes the other fields
                // afterwards.
                h.collider = cs->collider;
                h.distance = t;
                h.normal = n;
                hits->push_back(h);
            } else if (t < bestT) {
                bestT = t;
                best = cs;
                bestN = n;
            }
        }
        return true;
    }
};

void FillHit(RaycastHit& h, Collider* c, const Vector3& origin, const Vector3& dir, float t, const Vector3& n) {
    h.collider = c;
    h.distance = t;
    h.point = origin + dir * t;
    h.normal = n;
    h.transform = c->transform();
    h.rigidbody = c->attachedRigidbody();
}

// Sets a ray walk up from its origin, direction and length. A ray with no direction, a negative or
// NaN length or a NaN origin finds nothing (Bullet's tree walk would not end well on NaNs).
bool StartRay(RayCandidates& cb, const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    const float len = direction.magnitude();
    // The comparisons are negated because any comparison with NaN is false, so NaN lengths are
    // rejected along with zero or negative ones. An infinite maxDistance passes and is cut below.
    if (!(len > 0.0f) || !(maxDistance >= 0.0f) || std::isnan(origin.x + origin.y + origin.z)) return false;
    cb.origin = origin;
    // With a unit direction, hit distances come out in world units whatever length the caller
    // passed.
    cb.dir = direction / len;
    cb.maxT = std::min(maxDistance, kLongestRay);
    cb.bestT = cb.maxT;
    cb.mask = layerMask;
    const btVector3 rd = ToBt(cb.dir);
    // Bullet's box test multiplies by these inverses, so a zero component gets a huge value
    // instead of a division by zero. Direction (0, 0, -1) gives (large, large, -1) and signs 0, 0,
    // 1.
    cb.m_rayDirectionInverse = btVector3(rd.x() == 0 ? BT_LARGE_FLOAT : 1 / rd.x(), rd.y() == 0 ? BT_LARGE_FLOAT : 1 / rd.y(),
                                         rd.z() == 0 ? BT_LARGE_FLOAT : 1 / rd.z());
    for (int i = 0; i < 3; ++i) cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    cb.m_lambda_max = cb.maxT;
    return true;
}

}  // namespace

// `hit` may be null when only the yes or no matters; on a miss it is left untouched.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           RaycastHit* hit) {
    RayCandidates cb;
    if (!StartRay(cb, origin, direction, maxDistance, layerMask)) return false;
    impl_->broadphase.rayTest(ToBt(origin), ToBt(origin + cb.dir * cb.maxT), cb);
    if (!cb.best) return false;
    if (hit) FillHit(*hit, cb.best->collider, origin, cb.dir, cb.bestT, cb.bestN);
    return true;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                              std::vector<RaycastHit>& out) {
    out.clear();
    RayCandidates cb;
    if (!StartRay(cb, origin, direction, maxDistance, layerMask)) return;
    cb.all = true;
    cb.hits = &out;
    impl_->broadphase.rayTest(ToBt(origin), ToBt(origin + cb.dir * cb.maxT), cb);
    // The normal is passed by reference to the same hit being filled, so FillHit must not reset
    // the hit before reading it.
    for (RaycastHit& h : out) FillHit(h, h.collider, origin, cb.dir, h.distance, h.normal);
    // Nearest first; hits at equal distance come in no fixed order.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

namespace {

struct SphereCandidates : btBroadphaseAabbCallback {
    Vector3 center;
    float radius;
    int mask;
    std::vector<Collider*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* node = static_cast<Node*>(obj->getUserPointer());
        if (!node) return true;
        for (ColliderState* cs : node->parts) {
            if (!InMask(*cs->collider, mask)) continue;
            RefreshGeom(*cs);
            if (ShapeMeetsSphere(cs->geom, center, radius)) out->push_back(cs->collider);
        }
        return true;
    }
};

}  // namespace

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask, std::vector<Collider*>& out) {
    out.clear();
    // A zero radius is allowed and makes this a point test.
    if (!(radius >= 0.0f) || std::isnan(center.x + center.y + center.z)) return;
    SphereCandidates cb;
    cb.center = center;
    cb.radius = radius;
    cb.mask = layerMask;
    cb.out = &out;
    // The box around the sphere only gathers candidates. With radius 1, a shape near the corner
    // offset (0.9, 0.9, 0) is found but lies about 1.27 away, so ShapeMeetsSphere drops it.
    btVector3 r(radius, radius, radius);
    impl_->broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, cb);
}

}  // namespace ash
