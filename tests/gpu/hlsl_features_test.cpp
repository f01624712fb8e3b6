// The HLSL features the surface and post-processing programs use, each run once.
#include <gtest/gtest.h>

#include "gpu/compute_pass.h"
#include "gpu/sampler.h"
#include "gpu_fixture.h"

namespace vexa::test {
namespace {

// Texel (0, 0) is replaced with probe values: the depth sample, a bit-reversal result and the
// output size. The other texels hold the average of four shifted samples of gInput1 plus a tinted
// sample of gInput2 taken one texel to the right. Dividing by w - 1 and h - 1 makes uv run from 0
// to 1 inclusive, so the output needs at least two texels in each direction.
const char* const featuresProgram = R"(
cbuffer globals {
    float fWidth;
    float4 v4Tint;
};
static const float2 offsets[4] = { float2(0.5, 0.0), float2(-0.5, 0.0), float2(0.0, 0.5), float2(0.0, -0.5) };
Texture2D gInput1;
Texture2D gInput2;
Texture2D texDepth;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;

uint radicalInverse(uint bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return bits;
}

[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h;
    gOutputBuffer.GetDimensions(w, h);
    float2 uv = float2(id.xy) / float2(w - 1, h - 1);
    float4 sum = 0;
    for (int i = 0; i < 4; ++i) sum += gInput1.SampleLevel(smp, uv + offsets[i] * fWidth, 0);
    float4 result = sum / 4 + gInput2.SampleLevel(smp, uv, 0, int2(1, 0)) * v4Tint;
    if (id.x == 0 && id.y == 0) {
        result = float4(texDepth.SampleLevel(smp, uv, 0).r, float(radicalInverse(1u)) * 2.3283064365386963e-10,
                        float(w), float(h));
    }
    gOutputBuffer[id.xy] = result;
}
)";

using HlslFeaturesTest = GpuTest;

TEST_F(HlslFeaturesTest, PostProcessingIdiomsCompileAndRun) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(featuresProgram, ZeroTerminated, "main"));
    RenderTarget flat(device()), stripes(device()), output(device());
    ASSERT_TRUE(flat.create(8, 4, FormatRgba32Float, 0, nullptr));
    // One flat colour means the four shifted samples average to that same colour, whatever fWidth
    // is, which keeps the expected sums simple.
    flat.clear(0.5f, 0.25f, 1.0f, 1.0f);
    // Columns 0, 1, 2, 3 hold 0, 1, 2, 3: an offset of one texel reads the next column.
    std::vector<float> columns(4 * 1 * 4);
    // All four channels of a column hold the same number, so differences between channels in the
    // result come from the tint and the flat colour.
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) columns[static_cast<std::size_t>(x * 4 + c)] = static_cast<float>(x);
    Texture stripeTexture(device());
    ASSERT_TRUE(stripeTexture.create(4, 1, FormatRgba32Float, 0, columns.data()));
    DepthBuffer depth(device());
    ASSERT_TRUE(depth.create(4, 4, 0, DepthShaderReadable, nullptr));
    depth.clearDepth(0.25f);
    // Two rows, because the program divides by h - 1; 4 columns put uv.x at 0, 1/3, 2/3 and 1.
    ASSERT_TRUE(output.create(4, 2, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    Sampler point(device());
    platform::SamplerDesc desc;
    // Point filtering returns whole column values. With linear filtering uv.x = 1/3 would blend
    // neighbouring columns and the expected numbers would not hold.
    desc.filter = platform::Filter::MinMagMipPoint;
    ASSERT_TRUE(point.create(desc));

    pass.setFloat("fWidth", 0.1f);
    pass.setFloat4("v4Tint", 1.0f, 0.5f, 0.0f, 0.0f);
    pass.setTexture("gInput1", &flat);
    pass.setTexture("gInput2", &stripeTexture);
    pass.setTexture("texDepth", &depth);
    pass.setSampler("smp", &point);
    pass.setOutput("gOutputBuffer", &output);
    pass.dispatch();
    pass.setOutput("gOutputBuffer", nullptr);
    pass.setTexture("gInput1", nullptr);
    pass.setSampler("smp", nullptr);

    std::vector<float> texels = readFloats(output, 4);
    EXPECT_NEAR(texels[0], 0.25f, 1e-6);  // the depth view reads as a float
    // Reversing the bits of 1 gives 0x80000000, which is 2147483648; times 2.3283064365386963e-10,
    // or 2 to the power -32, that is 0.5.
    EXPECT_FLOAT_EQ(texels[1], 0.5f);     // radical inverse of 1
    EXPECT_EQ(texels[2], 4.0f);
    EXPECT_EQ(texels[3], 2.0f);
    // Texel (1, 0): uv.x = 1/3 reads column 1 with point sampling; +1 texel is column 2.
    EXPECT_FLOAT_EQ(texels[4], 0.5f + 2.0f);
    // Column 2 holds 2. Green is 0.25 + 2 x 0.5, and blue is 1 + 2 x 0, as the tint has no blue.
    EXPECT_FLOAT_EQ(texels[5], 0.25f + 1.0f);
    EXPECT_FLOAT_EQ(texels[6], 1.0f);
}

// One texture is read three ways, by Load and through two samplers. A single setTexture call by
// name has to serve all three reads.
TEST_F(HlslFeaturesTest, LoadsAndSamplesOfOneTextureShareItsSlot) {
    const char* text = R"(
        Texture2D gInputBuffer;
        SamplerState smp;
        SamplerState smpOther;
        RWTexture2D<float4> gOutputBuffer;
        [numthreads(4, 1, 1)]
        void main(uint3 id : SV_DispatchThreadID) {
            float4 loaded = gInputBuffer.Load(int3(id.xy, 0));
            float4 sampled = gInputBuffer.SampleLevel(smp, float2(0.0, 0.5), 0);
            float4 other = gInputBuffer.SampleLevel(smpOther, float2(1.0, 0.5), 0);
            gOutputBuffer[id.xy] = float4(loaded.x, sampled.x, other.x, 1);
        }
    )";
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(text, ZeroTerminated, "main"));
    // Just red varies, 1 to 4 from left to right, and red is the channel the program copies out.
    const float ramp[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    Texture input(device());
    ASSERT_TRUE(input.create(4, 1, FormatRgba32Float, 0, ramp));
    RenderTarget output(device());
    ASSERT_TRUE(output.create(4, 1, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    // Neither sampler is set, so the edge checks below also depend on what an unset sampler does.
    pass.setTexture("gInputBuffer", &input);
    pass.setOutput("gOutputBuffer", &output);
    pass.dispatch();
    std::vector<float> texels = readFloats(output, 4);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(texels[static_cast<std::size_t>(x) * 4], static_cast<float>(x + 1));
        // u = 0 lies on the outer edge of column 0, half a texel from its centre. Clamping repeats
        // the 1, while a wrapping linear filter would mix columns 3 and 0 to 2.5.
        EXPECT_EQ(texels[static_cast<std::size_t>(x) * 4 + 1], 1.0f);  // clamped at the left edge
        EXPECT_EQ(texels[static_cast<std::size_t>(x) * 4 + 2], 4.0f);  // and at the right
    }
    pass.setOutput("gOutputBuffer", nullptr);
    pass.setTexture("gInputBuffer", nullptr);
}

// Compiles without drawing and asks the reflection what is left. Code that binds by name has to
// expect a null binding for a resource that is declared but not read.
TEST_F(HlslFeaturesTest, ResourcesTheCodeNeverReadsHaveNoBinding) {
    const char* text = R"(
        cbuffer constants { float4x4 matWorld; float fUnused; float fUsed; };
        Texture2D texNormalMap;
        Texture2D texShadowMap;
        SamplerState smpWrap;
        SamplerState smpClamp;
        float4 ps_main(float4 p : SV_Position) : SV_Target0 {
            return texShadowMap.Sample(smpClamp, p.xy) * fUsed;
        }
    )";
    PixelProgram program(device());
    ASSERT_TRUE(program.compile(text, ZeroTerminated, "ps_main"));
    // The reference is taken after the ASSERT because a pass or program whose compile failed may
    // have no reflection to point to.
    const platform::ShaderReflection& reflection = *program.reflection();
    EXPECT_NE(reflection.findBinding("texShadowMap"), nullptr);
    EXPECT_NE(reflection.findBinding("smpClamp"), nullptr);
    EXPECT_EQ(reflection.findBinding("texNormalMap"), nullptr);
    EXPECT_EQ(reflection.findBinding("smpWrap"), nullptr);
    // The buffer keeps every variable once any one of them is read.
    EXPECT_NE(reflection.findVariable(0, "fUnused"), nullptr);
    // The matrix takes 64 bytes and the two floats sit at 64 and 68; the end at 72 is rounded up
    // to the next multiple of 16, which is 80.
    EXPECT_EQ(program.size(), 64u + 16u);
}

}  // namespace
}  // namespace vexa::test
