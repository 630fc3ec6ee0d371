// Exact ray and sphere tests against the collider shapes, in double precision so that rays grazing a
// box edge (a door jamb) land within a fraction of a millimetre of the true corner.

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/SphereCollider.h"
#include "engine/core/Transform.h"

namespace ash {

namespace {

// A double-precision vector for the tests below. Inputs arrive as float and f() rounds only the
// final result. Indexing is unchecked: anything other than 0 or 1 means z.
struct D3 {
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit D3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    Vector3 f() const { return {float(x), float(y), float(z)}; }
};
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Rotation by a unit quaternion, in double (ComputeGeom hands out normalised rotations).
struct DRot {
    double x, y, z, w;
    explicit DRot(const Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    // Computes v + 2w(q × v) + 2q × (q × v), which avoids building a matrix. For 90° about z, q =
    // (0, 0, 0.707), w = 0.707 and v = (1, 0, 0): t = (0, 1.414, 0), t * w = (0, 1, 0) and q × t =
    // (-1, 0, 0), giving (0, 1, 0).
    D3 Apply(const D3& v) const {
        D3 q{x, y, z};
        D3 t = Cross(q, v) * 2.0;
        return v + t * w + Cross(q, t);
    }
    // Uses the conjugate, which equals the inverse only for a unit quaternion.
    D3 Inverse(const D3& v) const {
        D3 q{-x, -y, -z};
        D3 t = Cross(q, v) * 2.0;
        return v + t * w + Cross(q, t);
    }
};

D3 CapsuleAxis(int axis) { return axis == 0 ? D3{1, 0, 0} : axis == 2 ? D3{0, 0, 1} : D3{0, 1, 0}; }

// Ray (o + t d, d unit) against an axis-aligned box centred at the origin; false when o is inside.
bool RayBoxLocal(const D3& o, const D3& d, const D3& h, double maxT, double& tHit, D3& n) {
    // Slab method: the ray is inside the box where its three per-axis intervals overlap, so the
    // entry is the latest near crossing and the exit the earliest far one. From (-3, 0, 0) along
    // +x with half sizes 1, the x slab gives 2 to 4, so the hit is at 2 with normal (-1, 0, 0).
    double tMin = -1e300, tMax = 1e300;
    int enterAxis = -1;
    double enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to the slab never crosses its faces, and dividing would give infinity or
        // NaN. It either misses outright or this axis sets no limit.
        if (std::fabs(d[i]) < 1e-15) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        double inv = 1.0 / d[i];
        double t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        // Moving in the positive direction, the ray enters through the low face, whose normal is
        // negative. Swapped crossings mean the opposite.
        double s = -1.0;
        if (t1 > t2) std::swap(t1, t2), s = 1.0;
        // The strict comparison lets the first axis win when the ray enters exactly on an edge or
        // corner.
        if (t1 > tMin) tMin = t1, enterAxis = i, enterSign = s;
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    if (enterAxis < 0 || tMin < 0.0 || tMin > maxT) return false;  // inside, behind, or too far
    tHit = tMin;
    n = D3{};
    n[enterAxis] = enterSign;
    return true;
}

// Ray against a sphere at c; false when o is inside.
bool RaySphere(const D3& o, const D3& d, const D3& c, double r, double maxT, double& tHit, D3& n) {
    D3 m = o - c;
    // The ray meets the sphere where t² + 2bt + cc = 0. From (-3, 0, 0) along +x at a unit sphere,
    // cc = 8 and b = -3, so disc = 1 and t = 3 - 1 = 2. A start on the surface counts as inside.
    double cc = Dot(m, m) - r * r;
    if (cc <= 0) return false;
    double b = Dot(m, d);
    // The origin is outside here, so a ray heading away from the centre cannot hit.
    if (b > 0) return false;
    double disc = b * b - cc;
    if (disc < 0) return false;
    double t = -b - std::sqrt(disc);
    if (t < 0 || t > maxT) return false;
    tHit = t;
    n = (m + d * t) * (1.0 / r);
    return true;
}

// Ray against a capsule around the segment a..b; false when o is inside.
bool RayCapsule(const D3& o, const D3& d, const D3& a, const D3& b, double r, double maxT, double& tHit, D3& n) {
    D3 ab = b - a;
    double len2 = Dot(ab, ab);
    // Inside test: distance from o to the segment.
    double s0 = len2 > 0 ? std::clamp(Dot(o - a, ab) / len2, 0.0, 1.0) : 0.0;
    D3 q0 = a + ab * s0 - o;
    // Must come before the part tests: a start inside the cylinder but outside both end spheres
    // could otherwise report a cap hidden within the capsule.
    if (Dot(q0, q0) <= r * r) return false;
    double best = 1e300;
    D3 bestN;
    if (len2 > 1e-18) {
        // Infinite cylinder, clipped to the segment.
        double len = std::sqrt(len2);
        D3 u = ab * (1.0 / len);
        D3 m = o - a;
        // Removing the part along the axis reduces the cylinder to a circle in the perpendicular
        // plane, leaving A t² + 2B t + C = 0.
        D3 dp = d - u * Dot(d, u);
        D3 mp = m - u * Dot(m, u);
        double A = Dot(dp, dp), B = Dot(mp, dp), C = Dot(mp, mp) - r * r;
        // A ray along the axis never crosses the side wall, so only the end spheres can be hit.
        if (A > 1e-18) {
            double disc = B * B - A * C;
            if (disc >= 0) {
                double t = (-B - std::sqrt(disc)) / A;
                if (t >= 0) {
                    double s = Dot(m + d * t, u);
                    // Hits beyond either end of the segment are not on the capsule; the end
                    // spheres cover those regions.
                    if (s >= 0 && s <= len) {
                        best = t;
                        D3 p = m + d * t;
                        bestN = (p - u * s) * (1.0 / r);
                    }
                }
            }
        }
    }
    double t;
    D3 nn;
    // Taking the nearest of side and end spheres gives the true entry, because sphere surface
    // hidden inside the cylinder is reached only after the cylinder itself.
    if (RaySphere(o, d, a, r, maxT, t, nn) && t < best) best = t, bestN = nn;
    if (RaySphere(o, d, b, r, maxT, t, nn) && t < best) best = t, bestN = nn;
    // The side hit was not yet held to maxT. The starting value 1e300 exceeds any finite float
    // distance, so having no hit fails here as well.
    if (best > maxT) return false;
    tHit = best;
    n = bestN;
    return true;
}

// Möller–Trumbore, both faces.
bool RayTriangle(const D3& o, const D3& d, const D3& v0, const D3& v1, const D3& v2, double maxT, double& t, D3& n) {
    // Solves for the distance and the weights u and v of v1 and v2. For the triangle (0,0,0),
    // (1,0,0), (0,1,0) and a ray from (0.25, 0.25, 1) along -z, det = 1, u = v = 0.25 and tt = 1.
    D3 e1 = v1 - v0, e2 = v2 - v0;
    D3 p = Cross(d, e2);
    double det = Dot(e1, p);
    // A determinant near zero means the ray lies parallel to the plane or the triangle has no
    // area.
    if (std::fabs(det) < 1e-18) return false;
    double inv = 1.0 / det;
    D3 s = o - v0;
    double u = Dot(s, p) * inv;
    if (u < 0 || u > 1) return false;
    D3 q = Cross(s, e1);
    double v = Dot(d, q) * inv;
    if (v < 0 || u + v > 1) return false;
    double tt = Dot(e2, q) * inv;
    if (tt < 0 || tt > maxT) return false;
    t = tt;
    n = Cross(e1, e2);
    double l = std::sqrt(Dot(n, n));
    n = l > 0 ? n * (1.0 / l) : D3{0, 1, 0};
    // The normal is turned against the ray, so the winding of the triangle does not matter.
    if (Dot(n, d) > 0) n = n * -1.0;
    return true;
}

D3 ClosestOnSegment(const D3& p, const D3& a, const D3& b) {
    D3 ab = b - a;
    double l2 = Dot(ab, ab);
    // A zero-length segment yields a, which is what a capsule with no straight part relies on.
    double s = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return a + ab * s;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
D3 ClosestOnTriangle(const D3& p, const D3& a, const D3& b, const D3& c) {
    // Rules out the corner and edge regions in turn before settling on the face. With a = (0,0,0),
    // b = (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 = 2, d3 = -2 and vc = -8, so edge ab answers
    // with a + ab * 0.5 = (1, 0, 0).
    D3 ab = b - a, ac = c - a, ap = p - a;
    double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    D3 bp = p - b;
    double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    D3 cp = p - c;
    double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are the unscaled weights of the three corners; dividing by their sum makes
    // them add up to one.
    double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

D3 TriVertex(const btVector3* tri, int i) { return {tri[i].x(), tri[i].y(), tri[i].z()}; }

// Keeps the nearest hit, since Bullet visits triangles in tree order rather than by distance. The
// ray must be in the mesh's frame, and best stays at 1e300 if nothing is hit.
struct MeshRay : btTriangleCallback {
    D3 o, d;
    double maxT, best = 1e300;
    D3 n;
    void processTriangle(btVector3* tri, int, int) override {
        double t;
        D3 nn;
        if (RayTriangle(o, d, TriVertex(tri, 0), TriVertex(tri, 1), TriVertex(tri, 2), std::min(maxT, best), t, nn) &&
            t < best)
            best = t, n = nn;
    }
};

struct MeshSphere : btTriangleCallback {
    D3 c;
    double r2;
    bool met = false;
    void processTriangle(btVector3* tri, int, int) override {
        // The callback cannot stop Bullet's walk, so once one triangle is within reach the
        // remaining ones are passed over cheaply.
        if (met) return;
        D3 q = ClosestOnTriangle(c, TriVertex(tri, 0), TriVertex(tri, 1), TriVertex(tri, 2)) - c;
        if (Dot(q, q) <= r2) met = true;
    }
};

// The identity transform keeps the box in the mesh's own frame. g.mesh must not be null, and
// Bullet's box includes the shape's collision margin.
void MeshLocalBox(const ShapeGeom& g, D3& mn, D3& mx) {
    btVector3 a, b;
    g.mesh->getAabb(btTransform::getIdentity(), a, b);
    mn = {a.x(), a.y(), a.z()};
    mx = {b.x(), b.y(), b.z()};
}

}  // namespace

// Bakes scale into the sizes, so the tests below need only rotation and position, and distances in
// the shape's frame equal world distances. The mesh pointer is not filled in here.
ShapeGeom ComputeGeom(const Collider& c) {
    ShapeGeom g;
    g.kind = c.kind();
    const Transform* t = c.transform();
    Vector3 s = t->lossyScale();
    // Mirrored objects have negative scale, but sizes must not be negative.
    Vector3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    g.rotation = t->rotation().normalized();
    g.position = t->TransformPoint(c.center());
    switch (g.kind) {
        case Collider::Kind::Box: {
            Vector3 sz = static_cast<const BoxCollider&>(c).size();
            g.half = {std::fabs(sz.x * as.x) * 0.5f, std::fabs(sz.y * as.y) * 0.5f, std::fabs(sz.z * as.z) * 0.5f};
            break;
        }
        case Collider::Kind::Sphere:
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
            // scale (1, 3, 2) becomes 1.5.
            g.half = {std::fabs(static_cast<const SphereCollider&>(c).radius()) * std::max({as.x, as.y, as.z}), 0, 0};
            break;
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            g.axis = std::clamp(cap.direction(), 0, 2);
            float along = g.axis == 0 ? as.x : g.axis == 1 ? as.y : as.z;
            float across = g.axis == 0 ? std::max(as.y, as.z) : g.axis == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
            float r = std::fabs(cap.radius()) * across;
            // half.y is half the straight part, without the caps. Height 2 and radius 0.5 along y
            // with scale (1, 2, 3) give r = 1.5 and 2 * 2 * 0.5 - 1.5 = 0.5. A height too short
            // for its caps gives 0, a plain sphere.
            float halfLen = std::max(0.0f, std::fabs(cap.height()) * along * 0.5f - r);
            g.half = {r, halfLen, 0};
            break;
        }
        case Collider::Kind::Mesh:
            g.half = as;  // the mesh's scale; its triangles live in the Bullet shape
            break;
    }
    // Sizes from broken content (infinite or not a number) collapse to nothing rather than
    // poisoning the broadphase.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(g.half[i])) g.half[i] = 0.0f;
    return g;
}

// Moves the ray into the shape's frame, tests it there and rotates the normal back. On a miss t
// and normal are left untouched.
bool RayShape(const ShapeGeom& g, const Vector3& origin, const Vector3& dir, float maxT, float& t, Vector3& normal) {
    DRot rot(g.rotation);
    D3 p(g.position);
    D3 o = rot.Inverse(D3(origin) - p);
    D3 d = rot.Inverse(D3(dir));
    // Only the direction of dir matters: it is normalised here, so maxT and t are distances rather
    // than multiples of its length. A zero direction hits nothing.
    double dl = std::sqrt(Dot(d, d));
    if (dl <= 0) return false;
    d = d * (1.0 / dl);
    double th = 0;
    D3 n;
    bool hit = false;
    switch (g.kind) {
        case Collider::Kind::Box:
            hit = RayBoxLocal(o, d, D3(g.half), maxT, th, n);
            break;
        case Collider::Kind::Sphere:
            hit = RaySphere(o, d, D3{}, g.half.x, maxT, th, n);
            break;
        case Collider::Kind::Capsule: {
            D3 u = CapsuleAxis(g.axis) * g.half.y;
            hit = RayCapsule(o, d, u * -1.0, u, g.half.x, maxT, th, n);
            break;
        }
        case Collider::Kind::Mesh: {
            if (!g.mesh) return false;
            MeshRay cb;
            cb.o = o;
            cb.d = d;
            cb.maxT = maxT;
            // Bullet uses this finite segment to find candidate triangles; the exact distance
            // comes from the callback's own test.
            D3 to = o + d * double(maxT);
            const_cast<btBvhTriangleMeshShape*>(g.mesh)->performRaycast(&cb, btVector3(o.x, o.y, o.z),
                                                                         btVector3(to.x, to.y, to.z));
            if (cb.best <= maxT) hit = true, th = cb.best, n = cb.n;
            break;
        }
    }
    if (!hit) return false;
    t = float(th);
    normal = rot.Apply(n).f();
    return true;
}

// A point already inside a box, sphere or capsule comes back as itself, apart from rounding.
Vector3 ClosestPointOnShape(const ShapeGeom& g, const Vector3& pw) {
    DRot rot(g.rotation);
    D3 c(g.position);
    D3 p = rot.Inverse(D3(pw) - c);
    D3 q;
    switch (g.kind) {
        case Collider::Kind::Box:
            q = {std::clamp(p.x, -double(g.half.x), double(g.half.x)), std::clamp(p.y, -double(g.half.y), double(g.half.y)),
                 std::clamp(p.z, -double(g.half.z), double(g.half.z))};
            break;
        case Collider::Kind::Sphere: {
            double l = std::sqrt(Dot(p, p));
            // The comparison also keeps a point at the centre from dividing by zero. With radius
            // 1, a point at distance 3 is scaled by 1/3 onto the surface.
            q = l <= g.half.x ? p : p * (g.half.x / l);
            break;
        }
        case Collider::Kind::Capsule: {
            D3 u = CapsuleAxis(g.axis) * g.half.y;
            D3 s = ClosestOnSegment(p, u * -1.0, u);
            D3 v = p - s;
            double l = std::sqrt(Dot(v, v));
            q = l <= g.half.x ? p : s + v * (g.half.x / l);
            break;
        }
        case Collider::Kind::Mesh: {
            if (!g.mesh) return g.position;
            D3 mn, mx;
            MeshLocalBox(g, mn, mx);
            // For a mesh the answer lies on or in its local bounding box, not on a triangle.
            q = {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
            break;
        }
    }
    return (rot.Apply(q) + c).f();
}

// Touching counts as meeting for every kind. A mesh counts as its triangles only, so a small
// sphere enclosed by one without reaching a triangle does not meet it.
bool ShapeMeetsSphere(const ShapeGeom& g, const Vector3& center, float radius) {
    if (g.kind == Collider::Kind::Mesh) {
        if (!g.mesh) return false;
        DRot rot(g.rotation);
        D3 c = rot.Inverse(D3(center) - D3(g.position));
        MeshSphere cb;
        cb.c = c;
        cb.r2 = double(radius) * radius;
        // The sphere's own box limits which triangles Bullet visits; the callback then measures
        // the real distance.
        btVector3 mn(c.x - radius, c.y - radius, c.z - radius), mx(c.x + radius, c.y + radius, c.z + radius);
        g.mesh->processAllTriangles(&cb, mn, mx);
        return cb.met;
    }
    // In the shape's frame: the squared distance from the centre to the shape.
    const double r2 = double(radius) * radius;
    DRot rot(g.rotation);
    D3 p = rot.Inverse(D3(center) - D3(g.position));
    switch (g.kind) {
        case Collider::Kind::Box: {
            double d2 = 0;
            for (int i = 0; i < 3; ++i) {
                // Only the overshoot past each face adds distance. With half sizes 1, a centre at
                // (2, 2, 0) gives 1 + 1 = 2, so radius 1 misses although each axis alone is within
                // reach.
                double e = std::fabs(p[i]) - double(g.half[i]);
                if (e > 0) d2 += e * e;
            }
            return d2 <= r2;
        }
        case Collider::Kind::Sphere: {
            // Growing the shape by the query radius turns the question into whether the centre
            // lies inside it.
            double r = double(g.half.x) + radius;
            return Dot(p, p) <= r * r;
        }
        case Collider::Kind::Capsule: {
            D3 u = CapsuleAxis(g.axis) * g.half.y;
            D3 q = p - ClosestOnSegment(p, u * -1.0, u);
            double r = double(g.half.x) + radius;
            return Dot(q, q) <= r * r;
        }
        case Collider::Kind::Mesh: break;
    }
    return false;
}

void ShapeAabb(const ShapeGeom& g, Vector3& mn, Vector3& mx) {
    D3 h;
    D3 off;
    switch (g.kind) {
        case Collider::Kind::Box:
            h = D3(g.half);
            break;
        case Collider::Kind::Sphere:
            // Rotation cannot change a sphere's box, so this case is finished without the turning
            // step below.
            mn = g.position - Vector3(g.half.x, g.half.x, g.half.x);
            mx = g.position + Vector3(g.half.x, g.half.x, g.half.x);
            return;
        case Collider::Kind::Capsule: {
            h = CapsuleAxis(g.axis) * g.half.y;
            // Boxes the capsule in its own frame first. Turning that box gives bounds that contain
            // the capsule but can be looser than the tightest fit.
            h = {std::fabs(h.x) + g.half.x, std::fabs(h.y) + g.half.x, std::fabs(h.z) + g.half.x};
            break;
        }
        case Collider::Kind::Mesh: {
            if (!g.mesh) {
                mn = mx = g.position;
                return;
            }
            D3 a, b;
            MeshLocalBox(g, a, b);
            h = (b - a) * 0.5;
            // Mesh vertices need not be centred on their origin, so the box's centre is carried
            // along and rotated too.
            off = (a + b) * 0.5;
            break;
        }
    }
    DRot rot(g.rotation);
    D3 c = rot.Apply(off) + D3(g.position);
    D3 ex;
    // Each local axis adds its turned length to the world extents, with absolute values so that
    // opposite directions do not cancel. Half sizes (2, 1, 1) turned 90° about z give (1, 2, 1).
    for (int i = 0; i < 3; ++i) {
        D3 axis;
        axis[i] = 1.0;
        D3 w = rot.Apply(axis);
        ex.x += std::fabs(w.x) * h[i];
        ex.y += std::fabs(w.y) * h[i];
        ex.z += std::fabs(w.z) * h[i];
    }
    mn = (c - ex).f();
    mx = (c + ex).f();
}

}  // namespace ash
