/*
 * Turns the scene's colliders and modifier volumes into world-space boxes and hands them, with
 * checked settings, to the NavigationSystem, which owns the mesh. BuildNavMesh and UpdateNavMesh
 * both go through CollectSources and SettingsOf and differ in whether the system builds at once or
 * on a worker. The boxes are copies, so a running build does not read the colliders they came
 * from. The surface holds no mesh itself: isUpdating, CompleteUpdate and OnDestroy act on the
 * system's single mesh, whichever surface asked for it.
 */
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace ash {

ASH_DEFINE_COMPONENT(NavMeshSurface)

void NavMeshSurface::Reflect(TypeInfo& t) {
    TypeBuilder<NavMeshSurface>(t)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("maxSlope", &NavMeshSurface::maxSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Field("ignoredTags", &NavMeshSurface::ignoredTags)
        .Field("fixtureTags", &NavMeshSurface::fixtureTags);
}

namespace {

enum class Role { Ignored, Walkable, Obstacle };

bool Listed(const std::vector<std::string>& tags, const std::string& tag) {
    // An untagged object never matches, even when the list contains an empty string.
    return !tag.empty() && std::find(tags.begin(), tags.end(), tag) != tags.end();
}

Role RoleOf(const Collider& c, const NavMeshSurface& surface) {
    bool ground = false, fixture = false;
    // The walk goes on to the root after a Ground object is found, because an ignored tag on any
    // ancestor outranks it: a box below Ground is still left out if the root has an ignored tag.
    for (const Transform* t = c.transform(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        if (Listed(surface.ignoredTags, g->tag)) return Role::Ignored;
        ground |= g->name == "Ground" || g->tag == "Ground";
        fixture |= Listed(surface.fixtureTags, g->tag);
    }
    // Ground wins over the body tests below, so a collider on a moving body under a Ground object
    // still counts as floor.
    if (ground) return Role::Walkable;
    Rigidbody* body = c.attachedRigidbody();
    // Comes before the fixture test, so a capsule on a body is dropped even if the body is
    // kinematic or has a fixture tag.
    if (body && c.kind() == Collider::Kind::Capsule) return Role::Ignored;
    if (body && !body->isKinematic() && !fixture) return Role::Ignored;
    return Role::Obstacle;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reads the surface's settings, keeping Recast away from values that make no mesh or no sense.
nav::BuildSettings SettingsOf(const NavMeshSurface& s) {
    nav::BuildSettings st;
    auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; };
    st.agentRadius = std::isfinite(s.agentRadius) && s.agentRadius >= 0.0f ? s.agentRadius : st.agentRadius;
    st.agentHeight = positive(s.agentHeight, st.agentHeight);
    st.agentClimb = std::isfinite(s.agentClimb) && s.agentClimb >= 0.0f ? s.agentClimb : st.agentClimb;
    // Clamps instead of falling back: 120 becomes 89 and -5 becomes 0, while NaN or infinity gives
    // the default.
    st.maxSlope = std::isfinite(s.maxSlope) ? std::fmin(std::fmax(s.maxSlope, 0.0f), 89.0f) : st.maxSlope;
    // The fallback is applied before the lower limit, so a cell size of 0 gives the default 0.15
    // but 0.001 gives 0.02.
    st.cellSize = std::fmax(positive(s.cellSize, st.cellSize), 0.02f);
    st.cellHeight = std::fmax(positive(s.cellHeight, st.cellHeight), 0.02f);
    st.tileSize = s.tileSize >= 16 && s.tileSize <= 256 ? s.tileSize : st.tileSize;
    // NaN compares unequal to everything, so a NaN cell size is reported too. Replaced radius,
    // height, climb and slope values are not logged.
    if (st.cellSize != s.cellSize || st.cellHeight != s.cellHeight || st.tileSize != s.tileSize)
        Debug::Log("NavMeshSurface: unusable cell or tile size; using " + std::to_string(st.cellSize) + " m cells, " +
                   std::to_string(st.tileSize) + " cells per tile");
    return st;
}

}  // namespace

void NavMeshSurface::CollectSources(std::vector<nav::BuildSource>& out) const {
    out.clear();
    for (Collider* c : Physics::AllColliders()) {
        if (!c || !c->isActiveAndEnabled() || c->isTrigger()) continue;
        // The & 31 keeps the shift inside the 32-bit mask. A mask of 5 lets layers 0 and 2
        // through; the default -1 has every bit set.
        if (!((layerMask >> (c->gameObject()->layer & 31)) & 1)) continue;
        Role role = RoleOf(*c, *this);
        if (role == Role::Ignored) continue;
        OrientedBox b = c->worldBox();
        if (!Finite(b.center) || !Finite(b.halfExtents)) continue;
        out.push_back({role == Role::Walkable ? nav::SourceKind::Walkable : nav::SourceKind::Obstacle, b.center,
                       b.halfExtents, b.rotation});
    }
    if (NavigationSystem* sys = NavigationSystem::Current()) {
        // Volumes are not tested against layerMask or the tag lists; being active and enabled is
        // enough.
        for (NavMeshModifierVolume* v : sys->volumes) {
            if (!v->isActiveAndEnabled()) continue;
            Transform* t = v->transform();
            Vector3 half = Vector3::Scale(v->size, t->lossyScale()) * 0.5f;
            // A mirrored object has a negative scale, which would turn the half extents negative:
            // size 2 at scale -3 gives -3, made 3 here.
            half = Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
            Vector3 center = t->TransformPoint(v->center);
            if (!Finite(center) || !Finite(half)) continue;
            out.push_back({nav::SourceKind::NotWalkable, center, half, t->rotation()});
        }
    }
}

void NavMeshSurface::BuildNavMesh() {
    NavigationSystem* sys = NavigationSystem::Current();
    if (!sys) {
        Debug::Log("NavMeshSurface: navigation is not installed; no mesh built");
        return;
    }
    std::vector<nav::BuildSource> sources;
    CollectSources(sources);
    sys->Build(std::move(sources), SettingsOf(*this));
}

void NavMeshSurface::UpdateNavMesh() {
    NavigationSystem* sys = NavigationSystem::Current();
    if (!sys) {
        Debug::Log("NavMeshSurface: navigation is not installed; no mesh updated");
        return;
    }
    std::vector<nav::BuildSource> sources;
    CollectSources(sources);
    sys->Update(std::move(sources), SettingsOf(*this));
}

bool NavMeshSurface::isUpdating() const {
    NavigationSystem* sys = NavigationSystem::Current();
    return sys && sys->updateRunning();
}

void NavMeshSurface::CompleteUpdate() {
    if (NavigationSystem* sys = NavigationSystem::Current()) sys->FinishUpdates();
}

void NavMeshSurface::OnDestroy() {
    // Clear waits for a running build and drops its result, so no mesh from this surface can
    // appear after it is gone.
    if (NavigationSystem* sys = NavigationSystem::Current()) sys->Clear();
}

}  // namespace ash
