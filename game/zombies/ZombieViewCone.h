#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "game/zombies/ViewConeCaster.h"

namespace ash {
class Collider;
class Transform;
}  // namespace ash

namespace game {

// The view cone a zombie draws on the floor: a fan of level rays from its eye, with the edges of
// obstacles found by bisection, rebuilt only when the eye, the settings or a nearby obstacle
// changed. It knows nothing of the zombie's states; the zombie hands it its eye and settings.
class ZombieViewCone {
public:
    struct ViewCastInfo {
        bool hit = false;
        ash::Vector3 point;
        float dst = 0.0f;
        float angle = 0.0f;  // world yaw of the ray, degrees
        ViewCastInfo() = default;
        ViewCastInfo(bool _hit, const ash::Vector3& _point, float _dst, float _angle)
            : hit(_hit), point(_point), dst(_dst), angle(_angle) {}
    };
    struct EdgeInfo {
        ash::Vector3 pointA;  // last point on the near side, zero when none
        ash::Vector3 pointB;  // first point on the far side, zero when none
        EdgeInfo() = default;
        EdgeInfo(const ash::Vector3& _pointA, const ash::Vector3& _pointB) : pointA(_pointA), pointB(_pointB) {}
    };
    // The zombie's authored cone: reach, opening and how finely it is drawn.
    struct Settings {
        float radius = 5.0f;        // metres
        float angle = 90.0f;        // full opening, degrees
        float resolution = 0.0f;    // rays per degree
        int edgeIterations = 0;     // bisection steps per obstacle edge
        float edgeThreshold = 0.0f; // metres of depth jump that count as an edge
        int obstacleMask = 0;       // layers that block the view
    };

    // Rebuilds `mesh` in the space of `holder` (the eye) unless nothing the cone depends on
    // changed since the last build, which leaves the mesh as it is.
    void Draw(ash::Transform& holder, const Settings& settings, ash::Mesh& mesh);
    // One ray at world yaw `globalAngle` from `eye`; outside a drawing it asks the physics world.
    ViewCastInfo ViewCast(const ash::Vector3& eye, float globalAngle, const Settings& settings);
    // The flat unit direction of a world yaw in degrees.
    static ash::Vector3 DirFromAngle(float globalAngle);

    // Rays cast since the cone was made (diagnostics and benchmarks).
    uint64_t raysCast() const { return rays_; }
    // Whether the latest Draw rebuilt the mesh (rather than reused it).
    bool rebuilt() const { return rebuilt_; }

private:
    EdgeInfo FindEdge(const ash::Vector3& eye, const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast,
                      const Settings& settings);
    bool ConeUnchanged(const ash::Vector3& eye, float yaw, const Settings& settings);

    uint64_t rays_ = 0;
    bool rebuilt_ = false;
    bool drawing_ = false;
    // The surroundings the cone was last built for: eye, yaw, settings and each nearby obstacle with
    // its transform's change stamp and switch state.
    struct ConeKey {
        ash::Vector3 eye;
        float yaw = 0.0f, radius = 0.0f, angle = 0.0f, resolution = 0.0f, threshold = 0.0f;
        int iterations = 0, mask = 0;
        std::vector<uint64_t> obstacles;
        bool valid = false;
    };
    ConeKey coneKey_;
    ViewConeCaster caster_;
    std::vector<uint64_t> coneSignature_;
    std::vector<ash::Vector3> conePoints_;
};

}  // namespace game
