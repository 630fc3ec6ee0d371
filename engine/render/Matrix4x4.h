/*
 * Holds the transform maths: TRS builds a matrix, the product chains two, and the Multiply methods
 * apply one to a point or a direction. A new matrix starts as the identity, and the at methods
 * keep the column-major layout out of the arithmetic.
 */
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace ash {

// A 4 × 4 transform, column-major (m[column * 4 + row]) as the graphics card reads it.
// Points are columns: p' = M p.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    // The columns are the scaled and rotated axes, then the translation, so a point is scaled,
    // then rotated, then moved. Without rotation, s = (2, 1, 1) and t = (5, 0, 0) take (1, 0, 0)
    // to (7, 0, 0).
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
        Matrix4x4 r;
        Vector3 x = q * Vector3{s.x, 0, 0}, y = q * Vector3{0, s.y, 0}, z = q * Vector3{0, 0, s.z};
        r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z, r.m[3] = 0;
        r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z, r.m[7] = 0;
        r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z, r.m[11] = 0;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z, r.m[15] = 1;
        return r;
    }

    // The right-hand matrix acts first: (A * B) p equals A (B p).
    Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }

    // Divides by w, which a projection can make differ from 1; where w is 0 the point comes back
    // undivided.
    Vector3 MultiplyPoint(const Vector3& p) const {
        float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return w != 0.0f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
    }
    // Homogeneous product; w is returned through `wOut`.
    Vector3 MultiplyPoint(const Vector3& p, float& wOut) const {
        wOut = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // Leaves out the translation column and w, so moving the origin does not change a direction;
    // the result is not normalised.
    Vector3 MultiplyVector(const Vector3& v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
};

}  // namespace ash
