/*
 * Holds a mesh's vertex, normal, colour and triangle arrays and raises the version counter with
 * each change to them. Triangle indices are checked on the way in against the vertices held at
 * that moment, so vertices have to be set before triangles. RecalculateNormals and Append then
 * work from the stored arrays.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Debug.h"

namespace ash {

void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    ++version_;
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    ++version_;
}

void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    ++version_;
}

void Mesh::SetTriangles(std::vector<int> t) {
    t.resize(t.size() / 3 * 3);
    // The check uses the vertex count of this moment: on a mesh with no vertices yet, n is 0 and
    // every triangle is dropped.
    const int n = static_cast<int>(vertices_.size());
    std::vector<int> kept;
    kept.reserve(t.size());
    bool dropped = false;
    for (size_t i = 0; i < t.size(); i += 3) {
        if (t[i] < 0 || t[i] >= n || t[i + 1] < 0 || t[i + 1] >= n || t[i + 2] < 0 || t[i + 2] >= n) {
            dropped = true;
            continue;
        }
        kept.insert(kept.end(), {t[i], t[i + 1], t[i + 2]});
    }
    if (dropped) Debug::Log("Mesh " + name + ": triangles with vertex indices out of range were dropped");
    triangles_ = std::move(kept);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    triangles_.clear();
    ++version_;
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size());
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const Vector3& a = vertices_[triangles_[i]];
        const Vector3& b = vertices_[triangles_[i + 1]];
        const Vector3& c = vertices_[triangles_[i + 2]];
        // Clockwise front faces in a left-handed frame: (b − a) × (c − a) points out of the front.
        Vector3 f = Vector3::Cross(b - a, c - a);
        // f is left unnormalised: its length is twice the triangle's area, so large faces pull a
        // shared corner's normal more than small ones.
        n[triangles_[i]] += f;
        n[triangles_[i + 1]] += f;
        n[triangles_[i + 2]] += f;
    }
    for (auto& v : n) v = v.sqrMagnitude() > 0 ? v.normalized() : Vector3::up();
    normals_ = std::move(n);
    ++version_;
}

void Mesh::Append(const Mesh& other, const Vector3& offset, const Color& tint) {
    const int base = static_cast<int>(vertices_.size());
    const bool hadColors = !colors_.empty() || base == 0;
    // Absent colours mean white, so the old vertices get white entries first; otherwise the
    // colours pushed below would line up with the wrong vertices.
    if (!hadColors) colors_.assign(vertices_.size(), Color::white());
    if (normals_.size() != vertices_.size()) normals_.resize(vertices_.size(), Vector3::up());
    for (size_t i = 0; i < other.vertices_.size(); ++i) {
        vertices_.push_back(other.vertices_[i] + offset);
        normals_.push_back(i < other.normals_.size() ? other.normals_[i] : Vector3::up());
        Color c = i < other.colors_.size() ? other.colors_[i] : Color::white();
        colors_.push_back(c * tint);
    }
    // Indices move by the old vertex count: with 4 vertices here, the other mesh's index 2 becomes
    // 6.
    for (int t : other.triangles_) triangles_.push_back(base + t);
    ++version_;
}

Vector3 Mesh::boundsMin() const {
    if (vertices_.empty()) return {};
    Vector3 r = vertices_[0];
    for (const auto& v : vertices_) r = Vector3::Min(r, v);
    return r;
}

Vector3 Mesh::boundsMax() const {
    if (vertices_.empty()) return {};
    Vector3 r = vertices_[0];
    for (const auto& v : vertices_) r = Vector3::Max(r, v);
    return r;
}

}  // namespace ash
