#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace ash {

// Triangles in the mesh's own space. Built once by the model builders, or rebuilt every frame at run
// time (a view cone drawn on the floor). Triangles are index triples, clockwise seen from the front (the
// engine is left-handed). Per-vertex colours multiply the material colour (white when absent).
class Mesh {
public:
    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<int>& triangles() const { return triangles_; }

    void SetVertices(std::vector<Vector3> v);
    void SetNormals(std::vector<Vector3> n);
    void SetColors(std::vector<Color> c);
    // Indices out of range are dropped with a log line; a trailing partial triple is ignored.
    void SetTriangles(std::vector<int> t);
    void Clear();
    // Normals from the triangles: each vertex gets the normalised sum of its faces' normals.
    void RecalculateNormals();

    // Appends another mesh moved by `offset` and tinted by `tint` (builders merge parts into one
    // mesh so that a character part is one draw).
    void Append(const Mesh& other, const Vector3& offset = {}, const Color& tint = Color::white());

    Vector3 boundsMin() const;
    Vector3 boundsMax() const;

    // Grows on every change, so the renderer knows when to upload again.
    uint64_t version() const { return version_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace ash
