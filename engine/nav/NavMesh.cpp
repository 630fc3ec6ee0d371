/*
 * Answers point and path questions by running Detour queries on the navigation data the current
 * NavigationSystem holds. Both queries first snap their input to the nearest polygon that the area
 * mask allows, and work on from that polygon reference. A path is then found in two stages: a
 * corridor of polygons, and the corners of the straightest line through it. Results are reset
 * before any check, so a failed call never leaves an earlier answer behind.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "engine/nav/NavigationSystem.h"

namespace ash {

namespace {

// A corridor longer than this is cut short by Detour; its last polygon is then not the target's
// and the path counts as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

const nav::NavData* Data() {
    NavigationSystem* sys = NavigationSystem::Current();
    const nav::NavData* d = sys ? sys->data() : nullptr;
    // Data without a query object, as an empty build leaves it, is treated like no data.
    return d && d->query ? d : nullptr;
}

// The polygon nearest p within the half extents, and the nearest point on it.
dtPolyRef Nearest(const nav::NavData& d, const Vector3& p, const float* halfExtents, const dtQueryFilter& filter,
                  float* nearest) {
    dtPolyRef ref = 0;
    const float c[3] = {p.x, p.y, p.z};
    // An empty search box is no failure to Detour: the reference just stays 0, and callers must
    // test it before they read `nearest`.
    if (dtStatusFailed(d.query->findNearestPoly(c, halfExtents, &filter, &ref, nearest))) return 0;
    return ref;
}

}  // namespace

float NavMeshPath::Length() const {
    float len = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) len += Vector3::Distance(corners[i - 1], corners[i]);
    return len;
}

bool NavMesh::available() {
    const nav::NavData* d = Data();
    return d && d->polygonCount > 0;
}

uint64_t NavMesh::version() {
    NavigationSystem* sys = NavigationSystem::Current();
    return sys ? sys->version() : 0;
}

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    const nav::NavData* d = Data();
    // The negated comparison also rejects a NaN distance, and one sum tests three coordinates
    // because a non-finite term makes it non-finite.
    if (!d || !(maxDistance >= 0.0f) || !std::isfinite(sourcePosition.x + sourcePosition.y + sourcePosition.z))
        return false;
    dtQueryFilter filter;
    nav::MakeFilter(areaMask, filter);
    // The box holds the sphere, so its nearest point is the sphere's when there is one.
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    float p[3];
    dtPolyRef ref = Nearest(*d, sourcePosition, ext, filter, p);
    if (!ref) return false;
    Vector3 found(p[0], p[1], p[2]);
    const float dist = Vector3::Distance(found, sourcePosition);
    // A box corner lies outside the sphere: with maxDistance 1, a point 0.9 off on two axes is
    // about 1.27 away and is refused.
    if (dist > maxDistance) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup is enough, since the reference has just come from this same mesh.
    d->mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.hit = true;
    hit.position = found;
    hit.distance = dist;
    hit.mask = 1 << poly->getArea();
    return true;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    const nav::NavData* d = Data();
    if (!d || !std::isfinite(source.x + source.y + source.z + target.x + target.y + target.z)) return false;
    dtQueryFilter filter;
    nav::MakeFilter(areaMask, filter);
    const float ext[3] = {kSnapHorizontal, kSnapVertical, kSnapHorizontal};
    float start[3], end[3];
    dtPolyRef startRef = Nearest(*d, source, ext, filter, start);
    dtPolyRef endRef = Nearest(*d, target, ext, filter, end);
    if (!startRef || !endRef) return false;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus st = d->query->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // Detour reports success for an unreachable target too, with the corridor to the closest
    // polygon it reached, so the last polygon has to be compared.
    bool partial = polys[npolys - 1] != endRef;
    if (partial) {
        // End at the point of the last reached polygon nearest the target.
        float closest[3];
        if (dtStatusSucceed(d->query->closestPointOnPoly(polys[npolys - 1], end, closest, nullptr)))
            dtVcopy(end, closest);
    }
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    st = d->query->findStraightPath(start, end, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxCorners);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    path.corners.reserve(ncorners);
    for (int i = 0; i < ncorners; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace ash
