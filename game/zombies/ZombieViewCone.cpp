#include "game/zombies/ZombieViewCone.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace game {

namespace {

using ash::Vector3;

bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Degrees to radians as the cone has always turned them (a float a little short of pi / 180).
constexpr float kDegToRad = 0.017453292f;
// A standing body settles on the floor by fractions of a micrometre every step; the cone of an eye
// that moved less than this (metres) or turned less than this (degrees) looks the same.
constexpr float kEyeStill = 1e-4f;
constexpr float kYawStill = 0.01f;
// A box stands upright when one of its axes is vertical to within 0.25° (the cosine of that);
// a tilted box (furniture knocked over at a slant) is asked in 3-D.
constexpr float kUprightCos = 0.99999f;

}  // namespace

Vector3 ZombieViewCone::DirFromAngle(float globalAngle) {
    float a = globalAngle * kDegToRad;
    return Vector3{std::sin(a), 0.0f, std::cos(a)};
}

void ZombieViewCone::SliceConeObstacles(float eyeY) {
    coneSlices_.clear();
    for (ash::Collider* c : coneObstacles_) {
        ConeSlice s;
        if (c->kind() != ash::Collider::Kind::Box) {
            s.collider = c;
            coneSlices_.push_back(s);
            continue;
        }
        const ash::OrientedBox box = c->worldBox();
        const Vector3 axes[3] = {box.rotation * Vector3{1, 0, 0}, box.rotation * Vector3{0, 1, 0},
                                 box.rotation * Vector3{0, 0, 1}};
        const float half[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
        int up = -1;
        for (int a = 0; a < 3; ++a)
            if (std::fabs(axes[a].y) > kUprightCos) up = a;
        if (up < 0) {
            s.collider = c;
            coneSlices_.push_back(s);
            continue;
        }
        // A level ray above or below the box never meets it.
        if (eyeY < box.center.y - half[up] || eyeY > box.center.y + half[up]) continue;
        const int a = (up + 1) % 3, b = (up + 2) % 3;
        auto flat = [](const Vector3& v, float& x, float& z) {
            const float l = std::sqrt(v.x * v.x + v.z * v.z);
            x = v.x / l;
            z = v.z / l;
        };
        s.cx = box.center.x;
        s.cz = box.center.z;
        flat(axes[a], s.ux, s.uz);
        flat(axes[b], s.vx, s.vz);
        s.hu = half[a];
        s.hv = half[b];
        coneSlices_.push_back(s);
    }
}

bool ZombieViewCone::ConeRay(const Vector3& origin, const Vector3& dir, float maxDistance, Vector3& point, float& dst) {
    ++rays_;
    bool any = false;
    float best = maxDistance;
    ash::RaycastHit hit;
    for (const ConeSlice& s : coneSlices_) {
        if (s.collider) {
            if (s.collider->Raycast(origin, dir, hit, best) && hit.distance <= best) {
                best = hit.distance;
                point = hit.point;
                any = true;
            }
            continue;
        }
        // Slabs of the rectangle: the ray's entry distance, as a collider ray gives it (none from
        // inside the shape).
        const float dx = origin.x - s.cx, dz = origin.z - s.cz;
        const float pu = dx * s.ux + dz * s.uz, pv = dx * s.vx + dz * s.vz;
        if (std::fabs(pu) <= s.hu && std::fabs(pv) <= s.hv) continue;
        const float du = dir.x * s.ux + dir.z * s.uz, dv = dir.x * s.vx + dir.z * s.vz;
        float enter = 0.0f, leave = best;
        bool miss = false;
        for (auto [p, d, h] : {std::tuple{pu, du, s.hu}, std::tuple{pv, dv, s.hv}}) {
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
        point = origin + dir * enter;
        any = true;
    }
    dst = best;
    return any;
}

ZombieViewCone::ViewCastInfo ZombieViewCone::ViewCast(const Vector3& eye, float globalAngle, const Settings& settings) {
    Vector3 dir = DirFromAngle(globalAngle);
    Vector3 point;
    float dst = 0.0f;
    bool hit;
    if (drawing_) {
        hit = ConeRay(eye, dir, settings.radius, point, dst);
    } else {
        ++rays_;
        ash::RaycastHit h;
        hit = ash::Physics::Raycast(eye, dir, h, settings.radius, settings.obstacleMask);
        point = h.point;
        dst = h.distance;
    }
    if (hit) return ViewCastInfo(true, point, dst, globalAngle);
    return ViewCastInfo(false, eye + dir * settings.radius, settings.radius, globalAngle);
}

ZombieViewCone::EdgeInfo ZombieViewCone::FindEdge(const Vector3& eye, const ViewCastInfo& minViewCast,
                                                  const ViewCastInfo& maxViewCast, const Settings& settings) {
    float minAngle = minViewCast.angle, maxAngle = maxViewCast.angle;
    Vector3 minPoint = Vector3::zero(), maxPoint = Vector3::zero();
    for (int i = 0; i < settings.edgeIterations; ++i) {
        float angle = (minAngle + maxAngle) / 2.0f;
        ViewCastInfo cast = ViewCast(eye, angle, settings);
        bool thresholdExceeded = std::fabs(minViewCast.dst - cast.dst) > settings.edgeThreshold;
        if (cast.hit == minViewCast.hit && !thresholdExceeded) {
            minAngle = angle;
            minPoint = cast.point;
        } else {
            maxAngle = angle;
            maxPoint = cast.point;
        }
    }
    return EdgeInfo(minPoint, maxPoint);
}

bool ZombieViewCone::ConeUnchanged(const Vector3& eye, float yaw, const Settings& settings) {
    // The obstacles a cone ray can meet all touch the sphere of the view radius around the eye; the
    // cone only changes when the eye, its settings or one of those obstacles changed.
    const int mask = settings.obstacleMask;
    ash::Physics::OverlapSphereNonAlloc(eye, settings.radius, overlap_, mask);
    coneObstacles_.clear();
    coneSignature_.clear();
    for (ash::Collider* c : overlap_) {
        if (c->isTrigger()) continue;
        coneObstacles_.push_back(c);
        ash::ObjectId id = c->instanceId();
        coneSignature_.push_back((uint64_t(id.slot) << 32) | id.generation);
        coneSignature_.push_back(c->transform()->changeStamp());
    }
    bool same = coneKey_.valid && Vector3::Distance(coneKey_.eye, eye) < kEyeStill &&
                std::fabs(ash::Mathf::DeltaAngle(coneKey_.yaw, yaw)) < kYawStill &&
                coneKey_.radius == settings.radius && coneKey_.angle == settings.angle &&
                coneKey_.resolution == settings.resolution && coneKey_.threshold == settings.edgeThreshold &&
                coneKey_.iterations == settings.edgeIterations && coneKey_.mask == mask &&
                coneKey_.obstacles == coneSignature_;
    coneKey_.eye = eye;
    coneKey_.yaw = yaw;
    coneKey_.radius = settings.radius;
    coneKey_.angle = settings.angle;
    coneKey_.resolution = settings.resolution;
    coneKey_.threshold = settings.edgeThreshold;
    coneKey_.iterations = settings.edgeIterations;
    coneKey_.mask = mask;
    coneKey_.obstacles.swap(coneSignature_);
    coneKey_.valid = true;
    return same;
}

void ZombieViewCone::Draw(ash::Transform& holder, const Settings& settings, ash::Mesh& mesh) {
    const Vector3 eye = holder.position();
    const float yaw = holder.eulerAngles().y;
    rebuilt_ = false;
    if (ConeUnchanged(eye, yaw, settings) && !mesh.vertices().empty()) return;
    rebuilt_ = true;

    const int stepCount = std::max(1, static_cast<int>(std::lround(settings.angle * settings.resolution)));
    const float stepAngle = settings.angle / static_cast<float>(stepCount);
    conePoints_.clear();
    // Cone rays meet only the obstacles gathered above; rays outside a drawing ask the physics world.
    SliceConeObstacles(eye.y);
    drawing_ = true;
    ViewCastInfo oldCast;
    for (int i = 0; i <= stepCount; ++i) {
        float angle = yaw - settings.angle / 2.0f + stepAngle * static_cast<float>(i);
        ViewCastInfo cast = ViewCast(eye, angle, settings);
        if (i > 0) {
            bool exceeded = std::fabs(oldCast.dst - cast.dst) > settings.edgeThreshold;
            if (oldCast.hit != cast.hit || (oldCast.hit && cast.hit && exceeded)) {
                EdgeInfo edge = FindEdge(eye, oldCast, cast, settings);
                if (!IsZero(edge.pointA)) conePoints_.push_back(edge.pointA);
                if (!IsZero(edge.pointB)) conePoints_.push_back(edge.pointB);
            }
        }
        conePoints_.push_back(cast.point);
        oldCast = cast;
    }
    drawing_ = false;

    std::vector<Vector3> vertices(conePoints_.size() + 1);
    std::vector<int> triangles(conePoints_.size() > 0 ? 3 * (conePoints_.size() - 1) : 0);
    vertices[0] = Vector3::zero();
    for (size_t k = 0; k < conePoints_.size(); ++k) {
        vertices[k + 1] = holder.InverseTransformPoint(conePoints_[k]);
        if (k + 1 < conePoints_.size()) {
            triangles[k * 3] = 0;
            triangles[k * 3 + 1] = static_cast<int>(k) + 1;
            triangles[k * 3 + 2] = static_cast<int>(k) + 2;
        }
    }
    mesh.Clear();
    mesh.SetVertices(std::move(vertices));
    mesh.SetTriangles(std::move(triangles));
    mesh.RecalculateNormals();
}

}  // namespace game
