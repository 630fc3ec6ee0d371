/*
 * Holds a triangle mesh as a collision shape and works out a box around it. SetMesh filters the
 * index list before storing it, and both setters end with ShapeChanged so that the physics shape
 * follows the new data. worldBox goes through the stored vertices on each call and caches nothing.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsInternal.h"

namespace ash {

ASH_DEFINE_COMPONENT(MeshCollider)

void MeshCollider::Reflect(TypeInfo& t) {
    TypeBuilder<MeshCollider>(t)
        .Field("isTrigger", &MeshCollider::isTrigger_)
        .Field("center", &MeshCollider::center_)
        .Field("friction", &MeshCollider::friction_)
        .Field("bounciness", &MeshCollider::bounciness_)
        .Field("convex", &MeshCollider::convex_)
        .Field("vertices", &MeshCollider::vertices_)
        .Field("triangles", &MeshCollider::triangles_);
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    const int n = int(vertices.size());
    size_t dropped = 0;
    std::vector<int> kept;
    kept.reserve(triangles.size());
    // The bound i + 2 leaves out an incomplete last group. With 7 indices the loop visits 0 and 3,
    // and the leftover index adds one to the logged count.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (triangles.size() % 3 != 0 || dropped > 0)
        Debug::Log("mesh collider on " + name() + ": dropped " + std::to_string(dropped + (triangles.size() % 3 ? 1 : 0)) +
                   " malformed triangle(s)");
    vertices_ = std::move(vertices);
    triangles_ = std::move(kept);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool on) {
    convex_ = on;
    ShapeChanged();
}

OrientedBox MeshCollider::worldBox() const {
    ShapeGeom g = ComputeGeom(*this);
    if (vertices_.empty()) return {g.position, Vector3::zero(), g.rotation};
    Vector3 mn = vertices_.front(), mx = vertices_.front();
    for (const Vector3& v : vertices_)
        for (int i = 0; i < 3; ++i) mn[i] = std::min(mn[i], v[i]), mx[i] = std::max(mx[i], v[i]);
    // For a mesh, g.half acts as the scale. With x from -1 to 3 and scale -2 the scaled ends are 2
    // and -6, giving middle -2 and half extent -4, which the fabs below turns into 4.
    Vector3 scaled_mn = Vector3::Scale(mn, g.half), scaled_mx = Vector3::Scale(mx, g.half);
    Vector3 mid = (scaled_mn + scaled_mx) * 0.5f;
    Vector3 half = (scaled_mx - scaled_mn) * 0.5f;
    return {g.position + g.rotation * mid, {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}, g.rotation};
}

}  // namespace ash
