#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace ash {

// A triangle mesh in the object's local space (vertices in metres, three indices per triangle).
// Static and kinematic meshes collide as the exact triangles; on a moving body the mesh collides as
// its convex hull (as when `convex` is set). Rays and overlaps always meet the exact triangles.
class MeshCollider final : public Collider {
    ASH_COMPONENT(MeshCollider)

public:
    Kind kind() const override { return Kind::Mesh; }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Replaces the mesh; indices outside the vertex list drop their triangle (with a log line).
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    bool convex() const { return convex_; }
    void SetConvex(bool on);
    OrientedBox worldBox() const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
};

}  // namespace ash
