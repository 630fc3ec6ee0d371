/*
 * Finds what a level ray from a zombie's eye hits first, treating upright boxes as rectangles on
 * the ground plane. A shared list describes the frame's colliders, Gather copies those near the
 * eye, Prepare expresses them relative to it, and Cast tests one direction against the prepared
 * set. The calls must come in that order, because Prepare reads what Gather left and Cast uses the
 * eye that Prepare stored. A caller can compare Gather's signature with an earlier one to see
 * whether the obstacles changed.
 */
#include "game/zombies/ViewConeCaster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

namespace {

using Obstacle = ViewConeCaster::Obstacle;

Obstacle Describe(ash::Collider& c) {
    Obstacle o;
    o.collider = ash::Ref<ash::Collider>(&c);
    const ash::ObjectId id = c.instanceId();
    // The slot fills the high 32 bits and the generation the low 32, so slot 3 with generation 2
    // gives 0x300000002, and the same slot with another generation gives another id.
    o.id = (uint64_t(id.slot) << 32) | id.generation;
    o.stamp = c.transform()->changeStamp();
    ash::Vector3 lo, hi;
    c.GetWorldBounds(lo, hi);
    o.minX = lo.x, o.minZ = lo.z, o.maxX = hi.x, o.maxZ = hi.z;
    o.minY = lo.y, o.maxY = hi.y;
    if (c.kind() != ash::Collider::Kind::Box) return o;
    const ash::OrientedBox box = c.worldBox();
    const ash::Vector3 axes[3] = {box.rotation * ash::Vector3{1, 0, 0}, box.rotation * ash::Vector3{0, 1, 0},
                                  box.rotation * ash::Vector3{0, 0, 1}};
    const float half[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    // Upright when one of its axes is vertical to within 0.25°.
    int up = -1;
    for (int a = 0; a < 3; ++a)
        if (std::fabs(axes[a].y) > 0.99999f) up = a;
    if (up < 0) return o;
    // The two axes left over: with up at 1, a is 2 and b is 0.
    const int a = (up + 1) % 3, b = (up + 2) % 3;
    auto flat = [](const ash::Vector3& v, float& x, float& z) {
        // With the third axis vertical these two lie nearly level, so l is close to 1 and never a
        // zero divisor.
        const float l = std::sqrt(v.x * v.x + v.z * v.z);
        x = v.x / l;
        z = v.z / l;
    };
    o.flat = true;
    o.minY = box.center.y - half[up];
    o.maxY = box.center.y + half[up];
    o.cx = box.center.x;
    o.cz = box.center.z;
    flat(axes[a], o.ux, o.uz);
    flat(axes[b], o.vx, o.vz);
    o.hu = half[a];
    o.hv = half[b];
    return o;
}

// The frame's list of sight obstacles, made on the first cone of a frame for each mask. It lives
// with the engine, so a new run never meets an old list.
class ConeObstacleList final : public ash::Subsystem {
public:
    const std::vector<Obstacle>& For(int mask) {
        const int frame = ash::Time::frameCount;
        ash::PhysicsWorld* world = ash::PhysicsWorld::Current();
        // One list is held at a time: a call with another mask in the same frame refills it, which
        // also changes what an earlier returned reference shows.
        if (frame == frame_ && mask == mask_ && world == world_) return list_;
        frame_ = frame, mask_ = mask, world_ = world;
        list_.clear();
        if (!world) return list_;
        world->ForEachCollider([&](ash::Collider& c) {
            if (c.isTrigger()) return;
            const int layer = c.gameObject()->layer;
            // Layers outside 0 to 31 have no bit in the mask and must be dropped before the shift,
            // which would be undefined for them.
            if (layer < 0 || layer >= 32 || (uint32_t(mask) & (1u << layer)) == 0) return;
            list_.push_back(Describe(c));
        });
        return list_;
    }
    void SceneUnloaded() override {
        list_.clear();
        // Clearing the list is not enough: with the old frame number kept, a later call in the
        // same frame could be served the empty list.
        frame_ = -1;
    }

private:
    std::vector<Obstacle> list_;
    int frame_ = -1, mask_ = 0;
    ash::PhysicsWorld* world_ = nullptr;
};

ConeObstacleList& Obstacles() {
    ash::Engine& e = ash::Engine::Get();
    if (auto* list = e.FindSubsystem<ConeObstacleList>()) return *list;
    auto list = std::make_shared<ConeObstacleList>();
    e.AddSubsystem(list);
    return *list;
}

}  // namespace

void ViewConeCaster::Gather(const ash::Vector3& eye, float radius, int mask, std::vector<uint64_t>& signature) {
    gathered_.clear();
    signature.clear();
    for (const Obstacle& o : Obstacles().For(mask)) {
        // Distance on the ground plane from the eye to the bounds.
        const float dx = std::max({o.minX - eye.x, 0.0f, eye.x - o.maxX});
        const float dz = std::max({o.minZ - eye.z, 0.0f, eye.z - o.maxZ});
        if (dx * dx + dz * dz > radius * radius) continue;
        gathered_.push_back(o);
        signature.push_back(o.id);
        signature.push_back(o.stamp);
    }
}

void ViewConeCaster::Prepare(const ash::Vector3& eye) {
    eye_ = eye;
    rays_.clear();
    for (const Obstacle& o : gathered_) {
        Ray2D r;
        if (!o.flat) {
            // The collider may have gone since Gather, in which case the obstacle is left out.
            r.collider = o.collider.Get();
            if (r.collider) rays_.push_back(r);
            continue;
        }
        // A level ray above or below the box never meets it.
        if (eye.y < o.minY || eye.y > o.maxY) continue;
        const float dx = eye.x - o.cx, dz = eye.z - o.cz;
        r.pu = dx * o.ux + dz * o.uz;
        r.pv = dx * o.vx + dz * o.vz;
        // No hit from inside the shape, as a collider ray gives it.
        if (std::fabs(r.pu) <= o.hu && std::fabs(r.pv) <= o.hv) continue;
        r.ux = o.ux, r.uz = o.uz, r.hu = o.hu, r.vx = o.vx, r.vz = o.vz, r.hv = o.hv;
        rays_.push_back(r);
    }
}

bool ViewConeCaster::Cast(const ash::Vector3& dir, float maxDistance, ash::Vector3& point, float& dst) const {
    bool any = false;
    // best shrinks with each hit, so the order of the obstacles does not decide which one is
    // reported.
    float best = maxDistance;
    ash::RaycastHit hit;
    for (const Ray2D& r : rays_) {
        if (r.collider) {
            if (r.collider->Raycast(eye_, dir, hit, best) && hit.distance <= best) {
                best = hit.distance;
                point = hit.point;
                any = true;
            }
            continue;
        }
        // Slabs of the rectangle: the entry distance along the ray.
        const float du = dir.x * r.ux + dir.z * r.uz, dv = dir.x * r.vx + dir.z * r.vz;
        // Example: the eye at -5 on an axis of half length 1, looking along it, enters at 4 and
        // leaves at 6. If the other axis is parallel and holds the eye within its half length, it
        // sets no limit and the hit is at 4.
        float enter = 0.0f, leave = best;
        bool miss = false;
        for (auto [p, d, h] : {std::tuple{r.pu, du, r.hu}, std::tuple{r.pv, dv, r.hv}}) {
            // A ray parallel to this pair of sides cannot be divided by d; it misses if the eye is
            // outside them and is otherwise not limited by them.
            if (std::fabs(d) < 1e-9f) {
                miss = miss || std::fabs(p) > h;
                continue;
            }
            float t1 = (-h - p) / d, t2 = (h - p) / d;
            if (t1 > t2) std::swap(t1, t2);
            enter = std::max(enter, t1);
            leave = std::min(leave, t2);
        }
        if (miss || enter > leave || enter > best) continue;
        best = enter;
        point = eye_ + dir * enter;
        any = true;
    }
    // Without a hit dst is maxDistance and point keeps whatever the caller had in it.
    dst = best;
    return any;
}

}  // namespace game
