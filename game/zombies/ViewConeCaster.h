#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace ash {
class Collider;
}

namespace game {

// The obstacles one zombie's view cone may meet, cast against as a flat problem. A cone ray runs
// level at eye height, so an upright box it can meet is the rectangle where the eye's level plane
// cuts it; other shapes (and tilted boxes, furniture knocked over at a slant) are asked in 3-D.
// The obstacles of a frame are listed once for all zombies (one walk over the physics world's
// colliders) rather than by a sphere query per zombie, whose broadphase walk mostly meets other
// zombies.
class ViewConeCaster {
public:
    // One obstacle as listed for the frame.
    struct Obstacle {
        ash::Ref<ash::Collider> collider;  // asked in 3-D when `flat` is false
        bool flat = false;
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;  // world bounds on the ground plane, m
        float minY = 0, maxY = 0;                      // height the upright box spans, m
        float cx = 0, cz = 0;                          // rectangle centre, m
        float ux = 1, uz = 0, hu = 0;                  // one side's unit direction and half length, m
        float vx = 0, vz = 1, hv = 0;                  // the other side's
        uint64_t id = 0, stamp = 0;                    // identity and transform change stamp
    };

    // Gathers the obstacles on `mask` whose bounds reach the circle of `radius` around `eye` on the
    // ground plane, and sets `signature` to their identities and change stamps, in a fixed order.
    void Gather(const ash::Vector3& eye, float radius, int mask, std::vector<uint64_t>& signature);
    // Readies the gathered obstacles for level rays from `eye`.
    void Prepare(const ash::Vector3& eye);
    // The nearest hit within `maxDistance` of a level ray from the prepared eye along the flat unit
    // direction `dir`, as a collider ray gives it (none from inside a shape).
    bool Cast(const ash::Vector3& dir, float maxDistance, ash::Vector3& point, float& dst) const;

private:
    // A gathered obstacle as seen from the prepared eye.
    struct Ray2D {
        const ash::Collider* collider = nullptr;  // 3-D shape; null for a rectangle
        float pu = 0, pv = 0;                     // the eye in the rectangle's axes, m
        float ux = 1, uz = 0, hu = 0, vx = 0, vz = 1, hv = 0;
    };
    std::vector<Obstacle> gathered_;
    std::vector<Ray2D> rays_;
    ash::Vector3 eye_;
};

}  // namespace game
