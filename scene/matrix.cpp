/*
 * Builds transforms as plain values and combines, inverts and applies them. The builders place
 * translation in the last row, and the product, the rotations and the point transform all depend
 * on that row-vector layout. Inversion reports failure through its result, while the shorter
 * wrapper hides it behind an identity matrix.
 */
#include "scene/matrix.h"

#include <cmath>

namespace vexa {

Matrix identityMatrix() {
    Matrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Matrix translationMatrix(float x, float y, float z) {
    Matrix r = identityMatrix();
    // Row 3 is multiplied by the point's implied 1, so (1, 2, 3) moved by (10, 0, 0) gives (11, 2,
    // 3).
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix translationMatrix(const Vector3& t) { return translationMatrix(t.x, t.y, t.z); }

Matrix scalingMatrix(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    // This matrix starts from zeros, not the identity; without the 1 here, w would be 0 and later
    // translations would be lost.
    r.m[3][3] = 1.0f;
    return r;
}

Matrix scalingMatrix(const Vector3& s) { return scalingMatrix(s.x, s.y, s.z); }

// Positive angles turn +y towards +z: at a quarter turn, (0, 1, 0) becomes (0, 0, 1).
Matrix rotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = identityMatrix();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// Positive angles turn +z towards +x, which is why the minus sign sits in the upper row here,
// unlike in the other two rotations.
Matrix rotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = identityMatrix();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// Positive angles turn +x towards +y.
Matrix rotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = identityMatrix();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Roll applies first and yaw last; swapping factors changes the pose as soon as two angles are
// nonzero.
Matrix yawPitchRoll(float yaw, float pitch, float roll) { return rotationZ(roll) * rotationX(pitch) * rotationY(yaw); }

Matrix operator*(const Matrix& a, const Matrix& b) {
    // The sum goes into a separate matrix, so assigning the product back to one of its operands
    // works.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Cofactor expansion in double precision, rounded once at the end.
bool invert(const Matrix& a, Matrix& out) {
    double s[16], inv[16];
    // The input is copied row by row before `out` is written, so both may be the same matrix.
    // Entry s[4 * row + column] holds a.m[row][column].
    for (int i = 0; i < 16; ++i) s[i] = a.m[i / 4][i % 4];
    // `inv` collects the signed cofactors already transposed, so dividing by the determinant is
    // all that remains. Each entry is a 3 x 3 determinant; a wrong sign or index in one term
    // spoils the inverse without any error.
    inv[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15] + s[9] * s[7] * s[14] +
             s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
    inv[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15] - s[8] * s[7] * s[14] -
             s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
    inv[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15] + s[8] * s[7] * s[13] +
             s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
    inv[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14] - s[8] * s[6] * s[13] -
              s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
    inv[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15] - s[9] * s[3] * s[14] -
             s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
    inv[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15] + s[8] * s[3] * s[14] +
             s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
    inv[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15] - s[8] * s[3] * s[13] -
             s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
    inv[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14] + s[8] * s[2] * s[13] +
              s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
    inv[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15] + s[5] * s[3] * s[14] +
             s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
    inv[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15] - s[4] * s[3] * s[14] -
             s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
    inv[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15] + s[4] * s[3] * s[13] +
              s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
    inv[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14] - s[4] * s[2] * s[13] -
              s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
    inv[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11] - s[5] * s[3] * s[10] -
             s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
    inv[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11] + s[4] * s[3] * s[10] +
             s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
    inv[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11] - s[4] * s[3] * s[9] -
              s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
    inv[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10] + s[4] * s[2] * s[9] + s[8] * s[1] * s[6] -
              s[8] * s[2] * s[5];
    // Expands along the first row, reusing the first column of `inv`.
    const double det = s[0] * inv[0] + s[1] * inv[4] + s[2] * inv[8] + s[3] * inv[12];
    // Products of four floats fit in a double, so a non-finite determinant means the input held an
    // infinity or NaN.
    if (det == 0.0 || !std::isfinite(det)) {
        out = identityMatrix();
        return false;
    }
    for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return true;
}

Matrix inverse(const Matrix& a) {
    Matrix r;
    // The result flag is dropped: a matrix with a zero scale yields the identity, and callers that
    // must know use `invert`.
    invert(a, r);
    return r;
}

// `zn` and `zf` must differ and `aspect` must not be 0, as both end up in divisors. A 90 degree
// `fovY` with aspect 2 gives scales of 1 in y and 0.5 in x.
Matrix perspectiveFovRH(float fovY, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    Matrix r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zf / (zn - zf);
    // Makes w equal to -z, the distance ahead of the viewer, which the later division uses. With
    // zn = 1 and zf = 3, both depth terms are -1.5: z = -1 gives 0 / 1 = 0, z = -2 gives 1.5 / 2 =
    // 0.75 and z = -3 gives 3 / 3 = 1.
    r.m[2][3] = -1.0f;
    r.m[3][2] = zn * zf / (zn - zf);
    return r;
}

Vector3 transformCoord(const Vector3& p, const Matrix& m) {
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    // Stays 1 for products of rotations, scales and translations; only a projection makes the
    // division matter.
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w == 0.0f) return {x, y, z};  // a point at infinity keeps its direction
    return {x / w, y / w, z / w};
}

// Skipping row 3 ignores translation. The result stays perpendicular to its surface under rotation
// and uniform scale, but not in general under uneven scale.
Vector3 transformNormal(const Vector3& n, const Matrix& m) {
    return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0], n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
            n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

}  // namespace vexa
