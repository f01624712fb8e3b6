#pragma once
// 4x4 float matrices in the row-vector convention: a point p maps to p * M, so in a
// product A * B the transformation A applies first. Angles are radians.
namespace vexa {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Matrix {
    float m[4][4] = {};  // m[row][column]
    const float* data() const { return &m[0][0]; }
};

Matrix identityMatrix();
Matrix translationMatrix(float x, float y, float z);
Matrix translationMatrix(const Vector3& t);
Matrix scalingMatrix(float x, float y, float z);
Matrix scalingMatrix(const Vector3& s);
Matrix rotationX(float angle);
Matrix rotationY(float angle);
Matrix rotationZ(float angle);
// The combined yaw-pitch-roll rotation: Rz(roll) * Rx(pitch) * Ry(yaw).
Matrix yawPitchRoll(float yaw, float pitch, float roll);

Matrix operator*(const Matrix& a, const Matrix& b);

// General inverse. A singular matrix has none; then `out` becomes the identity and the
// result is false, so callers never pick up non-finite values.
bool invert(const Matrix& a, Matrix& out);
Matrix inverse(const Matrix& a);

// Right-handed perspective: view-space depth -zn maps to 0, -zf to 1.
Matrix perspectiveFovRH(float fovY, float aspect, float zn, float zf);

Vector3 transformCoord(const Vector3& p, const Matrix& m);   // (x, y, z, 1) * M, divided by w
Vector3 transformNormal(const Vector3& n, const Matrix& m);  // (x, y, z, 0) * M, not renormalised

}  // namespace vexa
