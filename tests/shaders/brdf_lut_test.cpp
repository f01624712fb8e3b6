// The environment-BRDF lookup table, generated on a small target and compared with the
// split-sum integral evaluated here in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

// The same integral over 1024 Hammersley points with GGX importance sampling.
void integrate(double roughness, double NoV, double& A, double& B) {
    const double pi = std::acos(-1.0);
    double V[3] = {std::sqrt(1 - NoV * NoV), 0, NoV};
    double k = roughness * roughness, a = roughness * roughness;
    A = B = 0;
    auto g1 = [k](double d) {
        d = std::clamp(d, 0.0, 1.0);
        return d / (d * (1 - k) + k);
    };
    for (std::uint32_t i = 0; i < 1024; ++i) {
        std::uint32_t bits = i, reversed = 0;
        for (int b = 0; b < 32; ++b) reversed |= ((bits >> b) & 1u) << (31 - b);
        double xi0 = i / 1024.0, xi1 = reversed * 2.3283064365386963e-10;
        double phi = 2 * pi * xi0;
        double cosTheta = std::sqrt((1 - xi1) / (1 + (a * a - 1) * xi1));
        double sinTheta = std::sqrt(1 - cosTheta * cosTheta);
        // With N = (0, 0, 1) the tangent frame is TX = (0, -1, 0), TY = (1, 0, 0).
        double H[3] = {sinTheta * std::sin(phi), -sinTheta * std::cos(phi), cosTheta};
        double VoH0 = V[0] * H[0] + V[2] * H[2];
        double Lz = 2 * VoH0 * H[2] - V[2];
        double NoL = std::clamp(Lz, 0.0, 1.0), NoH = std::clamp(H[2], 0.0, 1.0), VoH = std::clamp(VoH0, 0.0, 1.0);
        if (NoL > 0 && NoH * NoV > 0) {
            double gVis = g1(NoV) * g1(Lz) * VoH / (NoH * NoV);
            double fc = std::pow(1 - VoH, 5);
            A += (1 - fc) * gVis;
            B += fc * gVis;
        }
    }
    A /= 1024;
    B /= 1024;
}

using BrdfLutTest = ShadersTest;

TEST_F(BrdfLutTest, TheTableHoldsTheSplitSumScaleAndBias) {
    ComputePass lut(device());
    compilePass(lut, shaders::text(shaders::Program::BrdfLut));
    EXPECT_EQ(lut.size(), 0u);  // its constant buffer is empty
    const std::uint32_t n = 32;
    RenderTarget table(device());
    output(table, n, n, FormatRg32Float);
    lut.setOutput("gOutputBuffer", &table);
    std::uint32_t groups[3];
    lut.groupCounts(groups);
    EXPECT_EQ(groups[0], 1u);
    EXPECT_EQ(groups[1], 1u);
    lut.dispatch();
    lut.setOutput("gOutputBuffer", nullptr);
    std::vector<float> texels = readFloats(table, 2);
    auto at = [&](std::uint32_t x, std::uint32_t y, int c) { return texels[(y * n + x) * 2 + c]; };

    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            ASSERT_TRUE(std::isfinite(at(x, y, 0)) && std::isfinite(at(x, y, 1))) << x << ", " << y;
            ASSERT_GE(at(x, y, 0), 0.0f);
            ASSERT_GE(at(x, y, 1), 0.0f);
            ASSERT_LE(at(x, y, 0) + at(x, y, 1), 1.0f + 1e-4f) << x << ", " << y;
        }
    }
    // Grazing view (NoV 0): every sample would weigh 0 / 0; the row holds zeros instead.
    for (std::uint32_t x = 0; x < n; ++x) {
        EXPECT_EQ(at(x, 0, 0), 0.0f) << x;
        EXPECT_EQ(at(x, 0, 1), 0.0f) << x;
    }
    // A mirror at normal incidence reflects everything through the scale: (1, 0).
    EXPECT_NEAR(at(0, n - 1, 0), 1.0f, 1e-4);
    EXPECT_NEAR(at(0, n - 1, 1), 0.0f, 1e-4);
    // The mirror column is the pure Fresnel split: B = (1 - NoV)^5, A = 1 - B.
    for (std::uint32_t y = 1; y < n; ++y) {
        float NoV = static_cast<float>(y) / (n - 1);
        EXPECT_NEAR(at(0, y, 1), std::pow(1 - NoV, 5.0f), 1e-4) << y;
        EXPECT_NEAR(at(0, y, 0), 1 - std::pow(1 - NoV, 5.0f), 1e-4) << y;
    }
    // Rougher surfaces lose energy at normal incidence.
    for (std::uint32_t x = 1; x < n; ++x)
        EXPECT_LE(at(x, n - 1, 0) + at(x, n - 1, 1), at(x - 1, n - 1, 0) + at(x - 1, n - 1, 1) + 1e-4f) << x;
    // Interior texels against the integral evaluated here.
    for (auto [x, y] : {std::pair{8u, 16u}, std::pair{16u, 8u}, std::pair{24u, 24u}, std::pair{31u, 4u}}) {
        double A, B;
        integrate(static_cast<double>(x) / (n - 1), static_cast<double>(y) / (n - 1), A, B);
        EXPECT_NEAR(at(x, y, 0), A, 2e-4) << x << ", " << y;
        EXPECT_NEAR(at(x, y, 1), B, 2e-4) << x << ", " << y;
    }
}

}  // namespace
}  // namespace vexa::test
