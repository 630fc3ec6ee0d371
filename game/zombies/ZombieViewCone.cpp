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

ZombieViewCone::ViewCastInfo ZombieViewCone::ViewCast(const Vector3& eye, float globalAngle, const Settings& settings) {
    Vector3 dir = DirFromAngle(globalAngle);
    Vector3 point;
    float dst = 0.0f;
    bool hit;
    if (drawing_) {
        ++rays_;
        hit = caster_.Cast(dir, settings.radius, point, dst);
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
    caster_.Gather(eye, settings.radius, mask, coneSignature_);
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
    caster_.Prepare(eye);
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
