// The material, sky and shadow programs drawn on a square into small targets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gpu/effect.h"
#include "gpu/mesh.h"
#include "gpu/vertex.h"
#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

// Used for world, view and projection alike, it makes object, world and clip coordinates the same,
// so expected positions follow from the texel alone.
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr std::uint32_t size = 8;

// A square covering clip space at z 0.5, clockwise seen from -z, with one normal.
struct Square : MeshGeometry {
    Vertex vertices[4] = {};
    // Both triangles run clockwise and share the edge 1-2; reversing one would let culling treat
    // the two halves differently.
    std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Only the normal follows normalZ. With +1 the corners and winding stay as they are, so the
    // square is still drawn while the lighting sees a surface turned away from the camera at z -1.
    explicit Square(float normalZ = -1) {
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            vertices[i].position[0] = corners[i][0];
            vertices[i].position[1] = corners[i][1];
            vertices[i].position[2] = 0.5f;
            vertices[i].normal[2] = normalZ;
        }
    }
    // Points into the object itself, so the square has to outlive the NodeMesh that draw builds
    // from it.
    const Vertex* vertexData() const override { return vertices; }
    std::uint16_t vertexCount() const override { return 4; }
    const std::uint16_t* indexData() const override { return indices; }
    std::uint16_t triangleCount() const override { return 2; }
};

using V3 = std::array<double, 3>;
// The reference values are worked out in double, which keeps their own rounding well below the
// tolerances used against the shaders' floats.
V3 operator+(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 operator-(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 operator*(V3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Has no guard for a zero vector, which would divide by zero; callers pass directions with some
// length.
V3 normalized(V3 a) { return a * (1 / std::sqrt(dot(a, a))); }
double saturate(double x) { return std::clamp(x, 0.0, 1.0); }

class SurfaceProgramsTest : public ShadersTest {
protected:
    void SetUp() override {
        ShadersTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the targets are created.
        if (IsSkipped()) return;
        for (RenderTarget* target : {&colour_, &position_, &normal_})
            ASSERT_TRUE(target->create(size, size, FormatRgba32Float, 0, nullptr));
        // The device is shared between tests, so states left by an earlier one are reset before
        // drawing.
        gpu().setRasterizerState({});
        gpu().setBlendState({});
    }
    void compile(Effect& effect, std::string_view text) {
        ASSERT_TRUE(
            effect.compile(text.data(), static_cast<std::uint32_t>(text.size()), EffectPixelStage | EffectVertexStage));
    }
    // Clears the targets to -7, a value the programs do not write to alpha, so a texel the square
    // misses can be told from a drawn one. The old contents are lost: a test that compares two
    // draws must read the first back before calling this again.
    void drawGBuffer(Effect& effect, const Square& square) {
        for (RenderTarget* target : {&colour_, &position_, &normal_}) target->clear(-7, -7, -7, -7);
        // The order is the programs' output order: colour, position with distance, normal.
        platform::RenderTargetViewHandle views[3] = {colour_.renderTargetView(), position_.renderTargetView(),
                                                     normal_.renderTargetView()};
        gpu().setRenderTargets(3, views, {});
        draw(effect, square);
    }
    // Draws into whatever targets are bound, so the caller binds them first. The mesh is created
    // against this effect's vertex program and lives for this one draw.
    void draw(Effect& effect, const Square& square) {
        gpu().setViewport({0, 0, static_cast<float>(size), static_cast<float>(size), 0, 1});
        NodeMesh mesh(device(), &effect.vertexProgram(), square);
        ASSERT_TRUE(mesh.create());
        effect.apply();
        mesh.bind();
        mesh.draw();
    }
    RenderTarget colour_{device()}, position_{device()}, normal_{device()};
};

// The material program with a spot light at the camera, in front of the square.
class MaterialProgramTest : public SurfaceProgramsTest {
protected:
    void SetUp() override {
        SurfaceProgramsTest::SetUp();
        if (IsSkipped()) return;
        compile(pbr_, shaders::text(shaders::Program::Pbr));
        ASSERT_TRUE(shadowMap_.create(16, 16, FormatRg32Float, TextureMipChain, nullptr));
        // A stored mean of 1000 lies far behind the square, so the whole surface counts as lit
        // until a test clears the map to something nearer.
        clearShadow(1000, 1000);
        ASSERT_TRUE(lut_.create(4, 4, FormatRg32Float, TextureUnorderedAccess, nullptr));
        // One value throughout makes the environment term independent of where the table is
        // sampled.
        lut_.clear(0.5f, 0.25f, 0, 0);
        ASSERT_TRUE(wrap_.create(Sampler::linearWrap()));
        for (const char* matrix :
             {"matWorld", "matView", "matProjection", "matSpotLightView", "matSpotLightProjection"})
            pbr_.setMatrix(matrix, identity);
        // Camera and light share one point, so view, light and half vectors coincide.
        const float camera[3] = {0, 0, -1}, white[3] = {1, 1, 1}, attenuation[3] = {1, 0, 0};
        const float albedo[4] = {1, 0.5f, 0.25f, 1}, rotation[2] = {0, 0};
        pbr_.setFloat3("v3CameraPosition", camera);
        pbr_.setFloat3("v3LightPosition", camera);
        pbr_.setFloat3("v3LightColor", white);
        pbr_.setFloat3("v3LightAttenuation", attenuation);
        pbr_.setFloat4("v4DiffuseColor", albedo);
        // directLight has roughness, metallic, albedo and light colour written in as constants; a
        // change here must be made there too.
        pbr_.setFloat("fRoughness", 0.8f);
        pbr_.setFloat("fMetallic", 0.2f);
        pbr_.setFloat("fAmbientStrength", 1.0f);
        pbr_.setFloat("fShadowLOD", 1.0f);
        pbr_.setFloat2("v2EnvRotation", rotation);
        pbr_.setTexture("texBRDFLUT", &lut_);
        pbr_.setTexture("texShadowMap", &shadowMap_);
        pbr_.setSampler("smpClamp", clampSampler());
        pbr_.setSampler("smpWrap", &wrap_);
    }
    // Members are destroyed in reverse order, so the shadow map and table go before pbr_;
    // unsetting them first leaves the effect no pointer to a dead texture. TearDown also runs
    // after a skipped SetUp, hence the check for a device.
    void TearDown() override {
        if (device_ == nullptr) return;
        pbr_.setTexture("texShadowMap", nullptr);
        pbr_.setTexture("texBRDFLUT", nullptr);
    }
    // m1 is the mean distance and m2 the mean squared distance, so the variance is m2 - m1 * m1:
    // 0.25 - 0.25 = 0 for (0.5, 0.25). The mips are rebuilt because fShadowLOD is 1 and the lower
    // levels must hold the same moments.
    void clearShadow(float m1, float m2) {
        shadowMap_.clear(m1, m2, 1, 1);
        shadowMap_.generateMips();
    }
    // The direct light of one texel as the material program defines it (roughness 0.8,
    // metallic 0.2, light colour 1, constant attenuation 1, full visibility).
    static V3 directLight(V3 P, V3 N, V3 camera, V3 light) {
        const double pi = std::acos(-1.0), roughness = 0.8, metallic = 0.2;
        V3 albedo = {1, 0.5, 0.25};
        V3 V = normalized(camera - P), L = normalized(light - P), H = normalized(V + L);
        // Gives 1.8 * 1.8 / 8 = 0.405, used for both the light and the view side of G.
        double k = (roughness + 1) * (roughness + 1) / 8;
        double NdotV = saturate(dot(N, V)), NdotL = saturate(dot(N, L)), NdotH = dot(N, H);
        double a2 = std::pow(roughness, 4);
        double D = a2 / (pi * std::pow(NdotH * NdotH * (a2 - 1) + 1, 2));
        double G = NdotL / (NdotL * (1 - k) + k) * NdotV / (NdotV * (1 - k) + k);
        V3 result;
        for (int c = 0; c < 3; ++c) {
            // Metallic moves the base reflectance from 0.04 towards the albedo: 0.04 + 0.96 * 0.2
            // = 0.232 for red, 0.132 for green and 0.082 for blue. With light and camera at one
            // point, dot(H, L) is 1 and F stays at F0.
            double F0 = 0.04 + (albedo[c] - 0.04) * metallic;
            double F = F0 + (1 - F0) * std::pow(1 - dot(H, L), 5);
            // The small addend keeps the division finite when NdotV or NdotL is 0; G is 0 then as
            // well.
            double specular = D * F * G / (4 * NdotV * NdotL + 0.0001);
            double diffuse = (1 - F) * (1 - metallic) * albedo[c] / pi;
            result[c] = (diffuse + specular) * NdotL;
        }
        return result;
    }

    Effect pbr_{device()};
    RenderTarget shadowMap_{device()}, lut_{device()};
    Sampler wrap_{device()};
};

TEST_F(MaterialProgramTest, WritesColourPositionWithDistanceAndNormal) {
    Square square;
    drawGBuffer(pbr_, square);
    std::vector<float> c = readFloats(colour_, 4), p = readFloats(position_, 4), n = readFloats(normal_, 4);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            std::size_t i = (y * size + x) * 4;
            // Texel (x, y) shows the point of the square under its centre; y counts from the top.
            float wx = (x + 0.5f) / size * 2 - 1, wy = 1 - (y + 0.5f) / size * 2;
            EXPECT_NEAR(p[i], wx, 1e-5);
            EXPECT_NEAR(p[i + 1], wy, 1e-5);
            EXPECT_NEAR(p[i + 2], 0.5f, 1e-6);
            // 1.5 is the depth from the camera at z -1 to the square at 0.5. Texel (0, 0) shows
            // (-0.875, 0.875), at a distance of about 1.94.
            EXPECT_NEAR(p[i + 3], std::sqrt(wx * wx + wy * wy + 1.5f * 1.5f), 1e-5);
            EXPECT_EQ(std::vector<float>(n.begin() + i, n.begin() + i + 4), (std::vector<float>{0, 0, -1, 1}));
            for (int ch = 0; ch < 3; ++ch) EXPECT_GE(c[i + ch], 0.0f);
            EXPECT_GT(c[i], 0.0f);  // the environment's lobe behind the camera is red and blue
            EXPECT_EQ(c[i + 3], 1.0f);
        }
    }
}

TEST_F(MaterialProgramTest, PositionsAndNormalsFollowTheWorldMatrix) {
    // A turn of 20 degrees about x in the row-vector convention: the third row is (0, -s, c).
    const float s = std::sin(0.349066f), c = std::cos(0.349066f);
    // Row vectors turn the normal (0, 0, -1) into minus the third row, (0, s, -c), which is what
    // the loop expects.
    const float world[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    pbr_.setMatrix("matWorld", world);
    Square square;
    drawGBuffer(pbr_, square);
    std::vector<float> p = readFloats(position_, 4), n = readFloats(normal_, 4);
    int covered = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) {
        if (n[i + 3] != 1.0f) continue;  // outside the turned square
        ++covered;
        EXPECT_NEAR(n[i + 1], s, 1e-5);
        EXPECT_NEAR(n[i + 2], -c, 1e-5);
        EXPECT_NEAR(-s * p[i + 1] + c * p[i + 2], 0.5f, 1e-5) << "on the turned plane z' = 0.5";
    }
    // Keeps the loop from passing with nothing drawn. The turned square reaches up to y = c - 0.5
    // * s, about 0.77, so the top row at 0.875 is missed and 7 rows of 8, or 56 texels, are
    // covered.
    EXPECT_GT(covered, 32);
}

TEST_F(MaterialProgramTest, DirectLightFollowsTheModelInsideTheConeAndVanishesOutside) {
    pbr_.setFloat("fAmbientStrength", 0.0f);
    // The spot projection doubles x and y: the centre lies inside the cone, the corners at r >= 1.
    const float wide[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    pbr_.setMatrix("matSpotLightProjection", wide);
    Square square;
    drawGBuffer(pbr_, square);
    std::vector<float> c = readFloats(colour_, 4), p = readFloats(position_, 4);
    // These centres lie 0.125 off both axes, or 0.25 after doubling, a radius of about 0.35. The
    // corner texels below land at 1.75 on both axes, well outside the cone.
    for (auto [x, y] : {std::pair{3u, 3u}, std::pair{4u, 3u}, std::pair{3u, 4u}}) {
        std::size_t i = (y * size + x) * 4;
        // The point is read back from the position target, so the model is evaluated exactly where
        // the shader shaded.
        V3 expected = directLight({p[i], p[i + 1], p[i + 2]}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1});
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[i + ch], expected[ch], 1e-4 * expected[ch]) << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{0u, 0u}, std::pair{7u, 7u}, std::pair{0u, 7u}})
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(c[(y * size + x) * 4 + ch], 0.0f) << x << ", " << y;
}

TEST_F(MaterialProgramTest, VarianceShadowDarkensReceiversBehindTheStoredDistance) {
    pbr_.setFloat("fAmbientStrength", 0.0f);
    Square square;
    drawGBuffer(pbr_, square);
    std::vector<float> lit = readFloats(colour_, 4);
    // Moments of a caster at distance 0.5 with no spread: the receiver at about 1.5 keeps
    // variance / (variance + 1) = 0.0001 / 1.0001 of its light.
    clearShadow(0.5f, 0.25f);
    drawGBuffer(pbr_, square);
    std::vector<float> shadowed = readFloats(colour_, 4), p = readFloats(position_, 4);
    std::size_t i = (3 * size + 3) * 4;
    // Texel (3, 3) is about 1.51 from the light, so delta is about 1.01 and the expected ratio
    // about 0.000098. Dividing by the lit image cancels the material, leaving the visibility
    // alone.
    double delta = p[i + 3] - 0.5;
    EXPECT_NEAR(shadowed[i] / lit[i], 0.0001 / (0.0001 + delta * delta), 1e-6);
    // A receiver nearer than the stored mean is fully visible whatever the variance.
    clearShadow(5.0f, 100.0f);
    drawGBuffer(pbr_, square);
    std::vector<float> near = readFloats(colour_, 4);
    EXPECT_NEAR(near[i], lit[i], 1e-6f * lit[i]);
}

TEST_F(MaterialProgramTest, FacingAwayFromTheLightLeavesOnlyTheEnvironment) {
    Square away(+1);
    pbr_.setFloat("fAmbientStrength", 0.0f);
    drawGBuffer(pbr_, away);
    // The 1 allowed here is the alpha; the colour channels have to be exactly 0.
    for (float v : readFloats(colour_, 4)) EXPECT_TRUE(v == 0.0f || v == 1.0f);
    // With the environment on, the colour is the environment's alone: the same as with no light.
    pbr_.setFloat("fAmbientStrength", 1.0f);
    drawGBuffer(pbr_, away);
    std::vector<float> withLight = readFloats(colour_, 4);
    const float dark[3] = {0, 0, 0};
    pbr_.setFloat3("v3LightColor", dark);
    drawGBuffer(pbr_, away);
    EXPECT_EQ(readFloats(colour_, 4), withLight);
    // Two black images would also be equal, so the environment must be seen to add something.
    EXPECT_GT(withLight[0], 0.0f);
}

TEST_F(MaterialProgramTest, UnsetAttenuationGivesNoDirectLightRatherThanInfinity) {
    const float none[3] = {0, 0, 0};
    pbr_.setFloat3("v3LightAttenuation", none);
    Square square;
    drawGBuffer(pbr_, square);
    std::vector<float> withoutAttenuation = readFloats(colour_, 4);
    // The second image has a black light with ordinary attenuation, leaving the environment alone.
    // Equality shows that zero attenuation contributes nothing.
    pbr_.setFloat3("v3LightColor", none);
    pbr_.setFloat3("v3LightAttenuation", std::array<float, 3>{1, 0, 0}.data());
    drawGBuffer(pbr_, square);
    EXPECT_EQ(withoutAttenuation, readFloats(colour_, 4));
    // The comparison alone would accept infinities found in both images.
    for (float v : withoutAttenuation) EXPECT_TRUE(std::isfinite(v));
}

// The procedural environment as the sky and material programs define it.
V3 sampleIBL(V3 v, double convolution, double power, double rotX, double rotY) {
    auto rotate = [](double& a, double& b, double t) {
        // Both results are computed before either is stored, since nb still needs the old a.
        double na = a * std::cos(t) - b * std::sin(t), nb = a * std::sin(t) + b * std::cos(t);
        a = na;
        b = nb;
    };
    // The x-z turn comes first and the x-y turn works on its result; swapping them gives another
    // direction.
    rotate(v[0], v[2], rotX);
    rotate(v[0], v[1], rotY);
    struct Lobe {
        double weight;
        V3 colour, direction;
    } lobes[] = {{0.90, {0.9, 0.4, 0.6}, {1, -1, 1}},
                 {0.80, {0.3, 0.0, 0.5}, {0, 0, -1}},
                 {1.25, {0.9, 0.7, 1.0}, {0, 1, 0}},
                 {0.20, {0.5, 0.7, 1.0}, {-1, -2, 1}}};
    V3 colour = {0, 0, 0};
    for (const Lobe& lobe : lobes)
        colour = colour + lobe.colour * (power * lobe.weight *
                                         std::pow(saturate(dot(v, normalized(lobe.direction))), convolution));
    return colour;
}

TEST_F(SurfaceProgramsTest, SkyWritesTheEnvironmentAndMarksItsDistance) {
    Effect sky(device());
    compile(sky, shaders::text(shaders::Program::Sky));
    for (const char* matrix : {"matWorld", "matView", "matProjection"}) sky.setMatrix(matrix, identity);
    const float camera[3] = {0, 0, -1}, rotation[2] = {0.7f, -0.4f};
    sky.setFloat3("v3CameraPosition", camera);
    sky.setFloat2("v2EnvRotation", rotation);
    sky.setFloat("fSkyBlur", 3.0f);
    sky.setFloat("fSkyBrightness", 1.5f);
    Square square;
    drawGBuffer(sky, square);
    std::vector<float> c = readFloats(colour_, 4), p = readFloats(position_, 4), n = readFloats(normal_, 4);
    for (std::uint32_t y = 0; y < size; y += 3) {
        for (std::uint32_t x = 0; x < size; x += 3) {
            std::size_t i = (y * size + x) * 4;
            // The sky is looked up along the position taken from the origin, not from the camera;
            // only the distance in alpha is measured from the camera.
            V3 direction = {p[i], p[i + 1], p[i + 2]};  // object space equals world space here
            V3 expected = sampleIBL(normalized(direction), 3.0, 1.5, 0.7, -0.4);
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[i + ch], expected[ch], 1e-4) << x << ", " << y;
            EXPECT_EQ(c[i + 3], 1.0f);
            double distance = std::sqrt(p[i] * p[i] + p[i + 1] * p[i + 1] + 1.5 * 1.5);
            // Floats near 10000 are about 0.001 apart, so the tolerance is looser than for the
            // material's distance.
            EXPECT_NEAR(p[i + 3], distance + 9999, 1e-3);
            EXPECT_EQ(std::vector<float>(n.begin() + i, n.begin() + i + 4), (std::vector<float>{0, 0, 0, 1}));
        }
    }
}

TEST_F(SurfaceProgramsTest, ShadowProgramWritesLightDistanceAndItsSquare) {
    Effect shadow(device());
    compile(shadow, shaders::text(shaders::Program::Shadow));
    for (const char* matrix : {"matSpotLightView", "matSpotLightProjection"}) shadow.setMatrix(matrix, identity);
    // Row vectors: the translation sits in the last row and moves the square to z 0.75.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.25f, 1};
    shadow.setMatrix("matWorld", world);
    const float light[3] = {0.25f, -0.5f, -2.0f};
    shadow.setFloat3("v3LightPosition", light);
    RenderTarget moments(device());
    ASSERT_TRUE(moments.create(size, size, FormatRg32Float, TextureMipChain, nullptr));
    moments.clear(1000, 1000, 1, 1);
    platform::RenderTargetViewHandle view = moments.renderTargetView();
    // Bound directly rather than through drawGBuffer, as this program is drawn into a single
    // two-channel target.
    gpu().setRenderTargets(1, &view, {});
    Square square;
    draw(shadow, square);
    std::vector<float> m = readFloats(moments, 2);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            double wx = (x + 0.5) / size * 2 - 1, wy = 1 - (y + 0.5) / size * 2;
            // The z difference is 0.75 + 2 = 2.75. Texel (0, 0) gives (-1.125, 1.375, 2.75), a
            // distance of about 3.27 and a square of about 10.72.
            V3 toLight = V3{wx, wy, 0.75} - V3{0.25, -0.5, -2.0};
            double d = std::sqrt(dot(toLight, toLight));
            std::size_t i = (y * size + x) * 2;
            EXPECT_NEAR(m[i], d, 1e-5);
            EXPECT_NEAR(m[i + 1], d * d, 1e-4);
        }
    }
}

}  // namespace
}  // namespace vexa::test
