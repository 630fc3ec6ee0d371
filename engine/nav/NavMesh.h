#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace ash {

// Bit 0 of an area mask is the walkable area; every polygon of the mesh is in it.
constexpr int kNavWalkableAreaMask = 1;
constexpr int kNavAllAreas = -1;

// The nearest point of the mesh found by NavMesh::SamplePosition.
struct NavMeshHit {
    bool hit = false;
    Vector3 position = Vector3::positiveInfinity();  // infinite when nothing was found
    float distance = Vector3::positiveInfinity().x;  // metres from the point asked about
    int mask = 0;                                    // area mask bit of the polygon found
};

enum class NavMeshPathStatus {
    PathComplete,  // reaches the target
    PathPartial,   // ends at the reachable point nearest the target
    PathInvalid,   // no path: the start or the target is off the mesh
};

// A computed path: corners[0] is the start, the last corner the end, the ones between the turns.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    // Length in metres along the corners.
    float Length() const;
};

// Queries on the current navigation mesh (the one the level's NavMeshSurface built last). A query
// always sees a complete mesh: an update being built meanwhile is swapped in at the start of a frame.
// Main thread only.
struct NavMesh {
    // The nearest mesh point within maxDistance metres of sourcePosition on an area of areaMask.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // A path between two points. The start and the target are first moved to the mesh (up to
    // kSnapHorizontal across and kSnapVertical up or down); when either cannot be, the path is invalid.
    // Returns true when a path with corners was found (complete or partial).
    static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
    // True when a mesh with at least one polygon is in place.
    static bool available();
    // Grows every time a new mesh is put in place (agents re-plan when it changes).
    static uint64_t version();

    static constexpr float kSnapHorizontal = 1.0f;  // metres
    static constexpr float kSnapVertical = 2.0f;    // metres
};

// Adds the navigation subsystem to the engine (once) and registers the navigation component types.
void InstallNavigation();

}  // namespace ash
