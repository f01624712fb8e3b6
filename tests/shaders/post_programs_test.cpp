// The per-frame post-processing programs on small images: each one's relationship between
// input and output, not every texel.
#include <gtest/gtest.h>

#include <cmath>

#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

using PostProgramsTest = ShadersTest;

void expectFlat(const std::vector<float>& texels, const float expected[4], float tolerance, const char* what) {
    for (std::size_t i = 0; i < texels.size(); ++i)
        ASSERT_NEAR(texels[i], expected[i % 4], tolerance) << what << " at texel " << i / 4 << " channel " << i % 4;
}

TEST_F(PostProgramsTest, BlurOfAFlatImageIsFlatAtEveryLevelOfTheChain) {
    ComputePass blur(device());
    compilePass(blur, shaders::text(shaders::Program::Blur));
    Texture input(device());
    image(input, 64, 32, flat(64, 32, 0.25f, 0.5f, 2.0f, 1.0f));
    RenderTarget half(device()), quarter(device()), eighth(device());
    output(half, 32, 16);
    output(quarter, 16, 8);
    output(eighth, 8, 4);
    const ResourceViews* source = &input;
    float width = 0.01f;
    for (RenderTarget* target : {&half, &quarter, &eighth}) {
        blur.setTexture("gInputBuffer", source);
        blur.setFloat("fBlurWidth", width);
        run(blur, *target);
        blur.setTexture("gInputBuffer", nullptr);
        source = target;
        width += 0.01f;
    }
    const float expected[4] = {0.25f, 0.5f, 2.0f, 1.0f};
    for (RenderTarget* target : {&half, &quarter, &eighth}) expectFlat(readFloats(*target, 4), expected, 1e-5f, "blur");
}

TEST_F(PostProgramsTest, BlurSpreadsAnEdgeByItsWidth) {
    // Left half 0, right half 1: texels far from the edge keep their value, texels at the edge mix.
    std::vector<float> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) texels.insert(texels.end(), {x < 32 ? 0.0f : 1.0f, 0, 0, 1});
    Texture input(device());
    image(input, 64, 16, texels);
    ComputePass blur(device());
    compilePass(blur, shaders::text(shaders::Program::Blur));
    RenderTarget result(device());
    output(result, 64, 16);
    blur.setTexture("gInputBuffer", &input);
    blur.setFloat("fBlurWidth", 0.1f);
    run(blur, result);
    std::vector<float> out = readFloats(result, 4);
    auto red = [&](int x) { return out[static_cast<std::size_t>(8 * 64 + x) * 4]; };
    EXPECT_EQ(red(0), 0.0f);
    EXPECT_EQ(red(63), 1.0f);
    EXPECT_GT(red(31), 0.1f);
    EXPECT_LT(red(32), 0.9f);
    for (int x = 1; x < 64; ++x) EXPECT_GE(red(x), red(x - 1) - 1e-6f) << "monotonic across the edge at " << x;
}

TEST_F(PostProgramsTest, TintAddsTheSecondImageTimesTheTintToTheFirst) {
    ComputePass tint(device());
    compilePass(tint, shaders::text(shaders::Program::Tint));
    Texture first(device()), second(device());
    image(first, 32, 16, flat(32, 16, 0.1f, 0.2f, 0.3f, 1.0f));
    image(second, 4, 2, flat(4, 2, 0.5f, 1.0f, 2.0f, 0.25f));  // the eighth-size end of the chain
    RenderTarget result(device());
    output(result, 32, 16);
    tint.setTexture("gInput1", &first);
    tint.setTexture("gInput2", &second);
    tint.setFloat4("v4Tint", 1.0f, 0.44f, 0.44f, 1.0f);
    run(tint, result);
    tint.setTexture("gInput2", nullptr);
    tint.setTexture("gInput1", nullptr);
    const float expected[4] = {0.1f + 0.5f, 0.2f + 0.44f, 0.3f + 0.88f, 1.25f};
    expectFlat(readFloats(result, 4), expected, 1e-6f, "tint");
}

TEST_F(PostProgramsTest, FxaaLeavesAFlatImageUnchangedAndPutsEachTexelsDepthInAlpha) {
    // The depth differs from texel to texel, so any filtering of it would show.
    const std::uint32_t w = 32, h = 16;
    std::vector<float> distances;
    for (std::uint32_t i = 0; i < w * h; ++i) distances.push_back(1.0f + static_cast<float>(i % 7) * 100.0f);
    Texture depth(device());
    ASSERT_TRUE(depth.create(w, h, FormatR32Float, 0, distances.data()));
    ComputePass fxaa(device());
    compilePass(fxaa, shaders::text(shaders::Program::Fxaa));
    Texture input(device());
    image(input, w, h, flat(w, h, -0.5f, 0.5f, 0.75f, 0.3f));
    RenderTarget result(device());
    output(result, w, h);
    fxaa.setTexture("gInputBuffer", &input);
    fxaa.setTexture("texDepth", &depth);
    run(fxaa, result);
    fxaa.setTexture("texDepth", nullptr);
    std::vector<float> out = readFloats(result, 4);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const float expected[4] = {0.0f, 0.5f, 0.75f, distances[i]};  // negative colour is clamped at 0
        for (std::uint32_t c = 0; c < 4; ++c)
            ASSERT_EQ(out[i * 4 + c], expected[c]) << "texel " << i << " channel " << c;
    }
}

TEST_F(PostProgramsTest, FxaaSoftensAStaircaseEdgeOnly) {
    // A diagonal staircase between green 0 and 1.
    const std::uint32_t w = 32, h = 16;
    std::vector<float> texels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) texels.insert(texels.end(), {0, x / 2 > y ? 1.0f : 0.0f, 0, 1});
    Texture input(device());
    image(input, w, h, texels);
    ComputePass fxaa(device());
    compilePass(fxaa, shaders::text(shaders::Program::Fxaa));
    RenderTarget result(device());
    output(result, w, h);
    fxaa.setTexture("gInputBuffer", &input);
    run(fxaa, result);
    std::vector<float> out = readFloats(result, 4);
    int softened = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            float g = out[(y * w + x) * 4 + 1], original = texels[(y * w + x) * 4 + 1];
            ASSERT_GE(g, -1e-6f);
            ASSERT_LE(g, 1.0f + 1e-6f);
            bool nearEdge = std::abs(static_cast<int>(x / 2) - static_cast<int>(y)) <= 2;
            if (!nearEdge) {
                EXPECT_NEAR(g, original, 1e-6f) << x << ", " << y;
            }
            if (std::abs(g - original) > 0.05f) ++softened;
        }
    }
    EXPECT_GT(softened, 8);
}

// A plane at z = 5 facing a camera at the origin that looks along +z; the projection keeps
// z in clip z and w, so the program's division by clip z is the perspective division.
struct FlatPlane {
    static constexpr std::uint32_t w = 32, h = 16;
    std::vector<float> positions, normals;
    FlatPlane() {
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                float px = (2 * u - 1) * 5, py = (1 - 2 * v) * 5, pz = 5;
                positions.insert(positions.end(), {px, py, pz, std::sqrt(px * px + py * py + pz * pz)});
                normals.insert(normals.end(), {0, 0, -1, 1});
            }
        }
    }
};
const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};

TEST_F(PostProgramsTest, AmbientOcclusionScalesByTheUnoccludedShare) {
    FlatPlane plane;
    Texture positions(device()), normals(device()), colour(device());
    image(positions, plane.w, plane.h, plane.positions);
    image(normals, plane.w, plane.h, plane.normals);
    image(colour, plane.w, plane.h, flat(plane.w, plane.h, 0.5f, 1.0f, 2.0f, 1.0f));
    ComputePass ssao(device());
    compilePass(ssao, shaders::text(shaders::Program::Ssao));
    ssao.setMatrix("matViewProjection", projection);  // an identity view
    ssao.setFloat("fSSAOSampleSize", 0.1f);
    ssao.setFloat("fSSAOStrength", 0.5f);
    std::vector<float> distances;
    for (std::size_t i = 3; i < plane.positions.size(); i += 4) distances.push_back(plane.positions[i]);
    Texture depth(device());
    ASSERT_TRUE(depth.create(plane.w, plane.h, FormatR32Float, 0, distances.data()));
    ssao.setTexture("texPositionDepth", &positions);
    ssao.setTexture("texDepth", &depth);
    ssao.setTexture("texNormal", &normals);
    ssao.setTexture("texInput", &colour);
    struct Case {
        float bias;
        float factor;
    } cases[] = {
        {-0.04f, 32.0f / 33.0f},         // the frame's bias: a flat plane is unoccluded
        {100.0f, 32.0f * 0.5f / 33.0f},  // every sample counts as occluded at strength 0.5
    };
    for (const Case& c : cases) {
        ssao.setFloat("fSSAOBias", c.bias);
        RenderTarget result(device());
        output(result, plane.w, plane.h);
        run(ssao, result);
        std::vector<float> out = readFloats(result, 4);
        for (std::uint32_t y = 4; y < 12; ++y) {
            for (std::uint32_t x = 8; x < 24; ++x) {
                std::size_t i = (y * plane.w + x) * 4;
                ASSERT_NEAR(out[i], 0.5f * c.factor, 1e-5f) << "bias " << c.bias << " at " << x << ", " << y;
                ASSERT_NEAR(out[i + 2], 2.0f * c.factor, 1e-5f);
                ASSERT_NEAR(out[i + 3], c.factor, 1e-5f);
            }
        }
    }
    // Sky pixels (w above 999) keep their colour exactly, even where every sample is occluded.
    for (std::size_t i = 3; i < plane.positions.size(); i += 4) plane.positions[i] += 9999;
    Texture sky(device());
    image(sky, plane.w, plane.h, plane.positions);
    ssao.setTexture("texPositionDepth", &sky);
    RenderTarget result(device());
    output(result, plane.w, plane.h);
    run(ssao, result);
    const float unchanged[4] = {0.5f, 1.0f, 2.0f, 1.0f};
    expectFlat(readFloats(result, 4), unchanged, 0, "sky");
    ssao.setTexture("texPositionDepth", nullptr);
    ssao.setTexture("texDepth", nullptr);
}

TEST_F(PostProgramsTest, DepthOfFieldKeepsWhatIsInFocusAndBlursWhatIsNot) {
    // A ramp in x (red = texel column) whose linear samples are easy to predict: red at uv
    // is the texel coordinate u * W - 0.5, clamped to the outer texel centres. The camera
    // distance is the input's alpha.
    const std::uint32_t w = 32, h = 16;
    auto ramp = [&](float depth) {
        std::vector<float> texels;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) texels.insert(texels.end(), {static_cast<float>(x), 1, 0, depth});
        return texels;
    };
    ComputePass dof(device());
    compilePass(dof, shaders::text(shaders::Program::Dof));
    dof.setFloat("fDOFBlurWidth", 10.0f);
    dof.setFloat("fDOFFocalDistance", 5.0f);
    auto blurred = [&](float depth) {
        Texture input(device());
        image(input, w, h, ramp(depth));
        dof.setTexture("texInput", &input);
        RenderTarget result(device());
        output(result, w, h);
        run(dof, result);
        dof.setTexture("texInput", nullptr);
        return readFloats(result, 4);
    };
    struct Case {
        float depth;
        float tolerance;  // on red, in texels
    } cases[] = {
        {5.0f, 1e-4f},  // exactly in focus: no weights at all, the pixel shows itself
        {5.5f, 0.2f},   // a disc of 0.005 in uv is a fraction of a texel
    };
    for (const Case& c : cases) {
        std::vector<float> out = blurred(c.depth);
        for (std::uint32_t x = 0; x < w; ++x) {
            float u = static_cast<float>(x) / (w - 1);
            float expected = std::min(std::max(u * w - 0.5f, 0.0f), static_cast<float>(w - 1));
            std::size_t i = (5 * w + x) * 4;
            EXPECT_NEAR(out[i], expected, c.tolerance) << "depth " << c.depth << " at " << x;
            EXPECT_NEAR(out[i + 1], 1.0f, 1e-5f);
            EXPECT_EQ(out[i + 3], 1.0f) << "the output's alpha is 1, not the depth";
        }
    }
    // Far out of focus the disc (0.1 in uv, about three texels) averages the ramp: the left
    // edge rises above its sharp value and the middle stays near it.
    std::vector<float> out = blurred(1000.0f);
    EXPECT_GT(out[(5 * w + 0) * 4], 0.5f);
    float middle = 16.0f / (w - 1) * w - 0.5f;
    EXPECT_NEAR(out[(5 * w + 16) * 4], middle, 1.0f);
    EXPECT_NEAR(out[(5 * w + 16) * 4 + 1], 1.0f, 1e-5f);
}

}  // namespace
}  // namespace vexa::test
