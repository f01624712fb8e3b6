/*
 * Pins down the conventions of the matrix functions: row vectors, translation in the last row, and
 * products that apply their left factor first. The basic matrices are compared with written-out
 * tables, and the later tests build on them to check composition, inversion and projection.
 * Tolerances absorb float rounding, while results that must be exact are compared for equality.
 */
#include "scene/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexa {
namespace {

void expectMatrix(const Matrix& m, const float (&expected)[16], float tolerance = 1e-6f) {
    // The table is read row by row: element 13 is m[3][1], the y translation.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i / 4][i % 4], expected[i], tolerance) << "element " << i;
}

void expectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(Matrix, BuildingBlocksMatchTheirRowTables) {
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    expectMatrix(translationMatrix(1, 2, 3), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    expectMatrix(scalingMatrix(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    expectMatrix(rotationX(a), {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
    expectMatrix(rotationY(a), {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
    expectMatrix(rotationZ(a), {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(Matrix, YawPitchRollIsRollThenPitchThenYaw) {
    // The arguments come as yaw, pitch, roll, but the product runs in the opposite order: 1.1
    // about z, then -0.7 about x, then 0.4 about y.
    const Matrix combined = yawPitchRoll(0.4f, -0.7f, 1.1f);
    const Matrix expected = rotationZ(1.1f) * rotationX(-0.7f) * rotationY(0.4f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(combined.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-6f);
    // Single angles give the single-axis matrices.
    const Matrix yawOnly = yawPitchRoll(0.4f, 0, 0), ry = rotationY(0.4f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(yawOnly.m[i / 4][i % 4], ry.m[i / 4][i % 4], 1e-7f);
}

TEST(Matrix, RowVectorsApplyTheLeftFactorFirst) {
    // Translate by +x, then turn a quarter about z: (0,0,0) -> (1,0,0) -> (0,1,0).
    const Matrix m = translationMatrix(1, 0, 0) * rotationZ(std::numbers::pi_v<float> / 2);
    expectVector(transformCoord({0, 0, 0}, m), 0, 1, 0);
    // Directions ignore the translation.
    expectVector(transformNormal({1, 0, 0}, m), 0, 1, 0);
}

TEST(Matrix, InverseUndoesAGeneralTransform) {
    // The scale is uneven but has no zero factor (2 * 0.5 * 3 = 3), so the matrix can be inverted.
    const Matrix m = scalingMatrix(2, 0.5f, 3) * yawPitchRoll(0.3f, 1.2f, -0.4f) * translationMatrix(4, -5, 6);
    const Matrix product = m * inverse(m);
    const Matrix id = identityMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i / 4][i % 4], id.m[i / 4][i % 4], 1e-5f);
}

TEST(Matrix, SingularMatrixInvertsToIdentityAndReportsIt) {
    // Starts as a translation, so the identity found below must have been written by the failing
    // call.
    Matrix out = translationMatrix(1, 2, 3);
    EXPECT_FALSE(invert(scalingMatrix(1, 0, 1), out));
    const Matrix id = identityMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i / 4][i % 4], id.m[i / 4][i % 4]);
}

TEST(Matrix, PerspectiveMapsNearToZeroAndFarToOne) {
    const Matrix p = perspectiveFovRH(0.8f, 16.0f / 9.0f, 0.01f, 3000.0f);
    // The view looks down -z, so points in front have negative z. The -1 in m[2][3] turns that
    // into a positive w: 3000 at the far plane.
    EXPECT_NEAR(transformCoord({0, 0, -0.01f}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(transformCoord({0, 0, -3000.0f}, p).z, 1.0f, 1e-6f);
    // Half of the 0.8 field of view gives the 0.4. The y scale is about 2.365, and dividing by
    // 16/9 gives about 1.330 for x.
    EXPECT_FLOAT_EQ(p.m[1][1], 1.0f / std::tan(0.4f));
    EXPECT_FLOAT_EQ(p.m[0][0], p.m[1][1] / (16.0f / 9.0f));
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

}  // namespace
}  // namespace vexa
