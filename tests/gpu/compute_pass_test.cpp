/*
 * Compiles small HLSL compute programs and checks a pass by its effects: texels read back from a
 * target, the processor's copy of the constants, and the group counts. A typical test compiles a
 * text, creates a target with unordered access, sets constants by name, binds the output,
 * dispatches, and compares the floats read back with values worked out by hand. Binding the output
 * also gives the pass the size its group counts come from, so it has to precede the dispatch.
 * Broken texts, unknown names and a missing output must leave a pass that does nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gpu/compute_pass.h"
#include "gpu_fixture.h"

namespace vexa::test {
namespace {

// Writes its constants out so the packing can be checked texel by texel.
const char* const constantsProgram = R"(
cbuffer globals {
    float fA;
    float2 v2B;
    float3 v3C;
    float fD;
    float4x4 matM;
    bool bFlag;
    float4 v4E;
};
RWTexture2D<float4> gOutputBuffer;
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    gOutputBuffer[uint2(0, 0)] = float4(fA, v2B, v3C.x);
    gOutputBuffer[uint2(1, 0)] = float4(v3C.yz, fD, bFlag ? 1.0 : 0.0);
    gOutputBuffer[uint2(2, 0)] = mul(matM, float4(0, 0, 0, 1));
    gOutputBuffer[uint2(3, 0)] = mul(matM, float4(1, 0, 0, 1));
    gOutputBuffer[uint2(4, 0)] = v4E;
}
)";

// Marks every texel its threads reach, so the number of groups shows in the picture.
const char* const coverProgram = R"(
RWTexture2D<float4> gOutputBuffer;
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    gOutputBuffer[id.xy] = float4(1, float(id.x), float(id.y), 1);
}
)";

// The constant buffer is declared but has no members, so reflection has a buffer to report and no
// bytes to fill.
const char* const emptyConstantsProgram = R"(
cbuffer globals {
};
RWTexture2D<float2> gOutputBuffer;
[numthreads(32, 32, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    gOutputBuffer[id.xy] = float2(0.25, 0.5);
}
)";

using ComputePassTest = GpuTest;

// HLSL does not let a vector straddle a 16-byte register. After fA at 0 and v2B at 4, v3C moves
// from 12 to 16, fD fills byte 28, matM takes 32 to 95, bFlag sits at 96 and v4E moves on to 112.
// A setter that packed the values tightly would show up as shifted numbers in the texels.
TEST_F(ComputePassTest, ConstantsArriveAtTheirReflectedOffsets) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(constantsProgram, ZeroTerminated, "main"));
    RenderTarget target(device());
    ASSERT_TRUE(target.create(5, 1, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    pass.setFloat("fA", 1.5f);
    pass.setFloat2("v2B", 2.0f, 3.0f);
    pass.setFloat3("v3C", 4.0f, 5.0f, 6.0f);
    pass.setFloat("fD", 7.0f);
    // Row-vector translation by (10, 20, 30): p x M moves the origin there.
    const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // Elements 12 to 14 hold the translation, and mul(matM, v) has to see them as the fourth
    // column. Then (0, 0, 0, 1) gives (10, 20, 30, 1) and (1, 0, 0, 1) gives (11, 20, 30, 1); a
    // transposed matrix would lose the translation from xyz.
    pass.setMatrix("matM", translation);
    pass.setBool("bFlag", true);
    pass.setFloat4("v4E", 8.0f, 9.0f, 10.0f, 11.0f);
    pass.setOutput("gOutputBuffer", &target);
    pass.dispatch();
    pass.setOutput("gOutputBuffer", nullptr);
    std::vector<float> texels = readFloats(target, 4);
    EXPECT_EQ(texels, (std::vector<float>{1.5f, 2, 3, 4, 5, 6, 7, 1, 10, 20, 30, 1, 11, 20, 30, 1, 8, 9, 10, 11}));
}

// Looks at the bytes on the processor side without a dispatch: known names change them and raise
// the dirty flag, unknown names do neither.
TEST_F(ComputePassTest, ShadowCopyFollowsTheSetters) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(constantsProgram, ZeroTerminated, "main"));
    const platform::ShaderReflection::Variable* flag = pass.reflection()->findVariable(0, "bFlag");
    ASSERT_NE(flag, nullptr);
    // Uploading first lowers the flag, so the checks below see only what the setters do.
    pass.upload();
    EXPECT_FALSE(pass.dirty());

    std::vector<std::uint8_t> before(pass.shadowCopy(), pass.shadowCopy() + pass.size());
    pass.setFloat("fUnknown", 3.0f);
    pass.setMatrix("matMissing", std::vector<float>(16, 1.0f).data());
    EXPECT_FALSE(pass.dirty());
    EXPECT_EQ(before, std::vector<std::uint8_t>(pass.shadowCopy(), pass.shadowCopy() + pass.size()));

    pass.setBool("bFlag", true);
    EXPECT_TRUE(pass.dirty());
    const std::uint8_t one[4] = {1, 0, 0, 0};
    // A bool takes four bytes in a constant buffer and is stored as the integer 1, lowest byte
    // first.
    EXPECT_EQ(0, std::memcmp(pass.shadowCopy() + flag->offset, one, 4));
    pass.setBool("bFlag", false);
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(pass.shadowCopy() + flag->offset, zero, 4));
}

// Setters only change the shadow copy; the dispatch uploads it, which is why the flag is down
// afterwards although the test never calls upload itself.
TEST_F(ComputePassTest, TheLastValueBeforeTheDispatchWins) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(constantsProgram, ZeroTerminated, "main"));
    RenderTarget target(device());
    ASSERT_TRUE(target.create(5, 1, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    pass.setFloat("fA", 1.0f);
    pass.setFloat("fA", 2.0f);
    pass.setOutput("gOutputBuffer", &target);
    pass.dispatch();
    EXPECT_FALSE(pass.dirty());
    EXPECT_EQ(readFloats(target, 4)[0], 2.0f);
    // Unchanged values are kept across uses; all others started at zero.
    pass.dispatch();
    std::vector<float> texels = readFloats(target, 4);
    EXPECT_EQ(texels[0], 2.0f);
    EXPECT_EQ(texels[1], 0.0f);
}

TEST_F(ComputePassTest, GroupCountsCoverTheOutput) {
    struct Case {
        std::uint32_t size, group, groups;
    };
    // The count is size / group rounded up: 33 / 32 gives 2, while the exact 64 / 32 stays at 2. A
    // zero size needs no groups, and a zero group size, which an uncompiled pass reports, gives 0
    // instead of a division by zero.
    const Case cases[] = {{64, 32, 2}, {32, 16, 2}, {100, 32, 4},   {50, 16, 4},   {512, 32, 16}, {1, 32, 1},
                          {33, 32, 2}, {0, 32, 0},  {1280, 32, 40}, {720, 16, 45}, {7, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputePass::groupCount(c.size, c.group), c.groups) << c.size << " / " << c.group;
}

// Groups of 32 x 16 on 100 x 50 texels need 4 x 4 groups, 128 x 64 threads; writes past the edge
// are discarded. Rounding down would give 3 x 3 groups and leave the columns from 96 and the rows
// from 48 untouched.
TEST_F(ComputePassTest, AnOddSizedOutputIsCoveredToItsLastTexel) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(coverProgram, ZeroTerminated, "main"));
    EXPECT_EQ(pass.groupSizeX(), 32u);
    EXPECT_EQ(pass.groupSizeY(), 16u);
    EXPECT_EQ(pass.groupSizeZ(), 1u);
    RenderTarget target(device());
    ASSERT_TRUE(target.create(100, 50, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    // Zero is the background: a texel no thread reached keeps red at 0 and fails the loop at the
    // end.
    target.clearUnorderedAccess(0, 0, 0, 0);
    pass.setOutput("gOutputBuffer", &target);
    std::uint32_t counts[3];
    pass.groupCounts(counts);
    EXPECT_EQ(counts[0], 4u);
    EXPECT_EQ(counts[1], 4u);
    EXPECT_EQ(counts[2], 1u);
    pass.dispatch();
    std::vector<float> texels = readFloats(target, 4);
    // Row 49, column 99, four floats per texel; green and blue there repeat the thread's own
    // coordinates.
    std::size_t last = (49 * 100 + 99) * 4;
    EXPECT_EQ(texels[last], 1.0f);
    EXPECT_EQ(texels[last + 1], 99.0f);
    EXPECT_EQ(texels[last + 2], 49.0f);
    for (std::size_t i = 0; i < texels.size(); i += 4) ASSERT_EQ(texels[i], 1.0f) << "texel " << i / 4;
}

TEST_F(ComputePassTest, OutputSizesAreRecordedAndCleared) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(coverProgram, ZeroTerminated, "main"));
    RenderTarget target(device());
    ASSERT_TRUE(target.create(64, 32, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    pass.setOutput("gOutputBuffer", &target);
    EXPECT_EQ(pass.outputWidth(), 64u);
    EXPECT_EQ(pass.outputHeight(), 32u);
    EXPECT_EQ(pass.outputDepth(), 1u);
    pass.setOutput("gSomethingElse", nullptr);  // not declared: nothing changes
    EXPECT_EQ(pass.outputWidth(), 64u);
    // Rebinding, as the blur chain does with ever smaller targets, takes the new size.
    RenderTarget smaller(device());
    // 170 / 32 rounds up to 6 and 96 / 16 is exactly 6. With the size of the first target the
    // counts would still be 2 x 2.
    ASSERT_TRUE(smaller.create(170, 96, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    pass.setOutput("gOutputBuffer", &smaller);
    std::uint32_t rebound[3];
    pass.groupCounts(rebound);
    EXPECT_EQ(rebound[0], 6u);
    EXPECT_EQ(rebound[1], 6u);
    EXPECT_EQ(rebound[2], 1u);
    pass.setOutput("gOutputBuffer", nullptr);
    EXPECT_EQ(pass.outputWidth(), 0u);
    EXPECT_EQ(pass.outputHeight(), 0u);
    EXPECT_EQ(pass.outputDepth(), 0u);
    std::uint32_t counts[3];
    pass.groupCounts(counts);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0u);
    pass.dispatch();  // no output: no groups, no work
}

// With no bytes to hold there is no shadow copy, so a setter has to cope with a null pointer, and
// the dispatch must still run without constants.
TEST_F(ComputePassTest, AnEmptyConstantBufferGivesSizeZero) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(emptyConstantsProgram, ZeroTerminated, "main"));
    EXPECT_EQ(pass.size(), 0u);
    EXPECT_EQ(pass.shadowCopy(), nullptr);
    pass.setFloat("fAnything", 1.0f);
    RenderTarget lut(device());
    ASSERT_TRUE(lut.create(512, 512, FormatRg32Float, TextureUnorderedAccess, nullptr));
    pass.setOutput("gOutputBuffer", &lut);
    std::uint32_t counts[3];
    pass.groupCounts(counts);
    EXPECT_EQ(counts[0], 16u);
    EXPECT_EQ(counts[1], 16u);
    pass.dispatch();
    pass.setOutput("gOutputBuffer", nullptr);
    std::vector<float> texels = readFloats(lut, 2);
    EXPECT_EQ(texels[0], 0.25f);
    // The last float is green of the last texel, so it also shows that the 16 x 16 groups reached
    // the far corner.
    EXPECT_EQ(texels.back(), 0.5f);
}

// Callers may go on using a pass whose text did not compile: setters and bindings are ignored, the
// dispatch runs nothing, and release may be called twice.
TEST_F(ComputePassTest, ABrokenTextLeavesAnEmptyPassThatAcceptsEveryCall) {
    ComputePass pass(device());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(
        pass.compile("RWTexture2D<float4> gOutputBuffer; [numthreads(8,8,1)] void main( {", ZeroTerminated, "main"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a normal run prints no compiler messages
    EXPECT_FALSE(pass.isCompiled());
    EXPECT_EQ(pass.reflection(), nullptr);
    EXPECT_EQ(pass.size(), 0u);
    EXPECT_EQ(pass.groupSizeX(), 0u);
    RenderTarget target(device());
    ASSERT_TRUE(target.create(8, 8, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    // The 3 is a marker: if the dispatch did any work, the read at the end would find another
    // value.
    target.clearUnorderedAccess(3, 3, 3, 3);
    pass.setFloat("fA", 1.0f);
    pass.setTexture("gInputBuffer", &target);
    pass.setSampler("smp", nullptr);
    pass.setOutput("gOutputBuffer", &target);
    EXPECT_EQ(pass.outputWidth(), 0u);
    pass.dispatch();
    pass.release();
    pass.release();
    EXPECT_EQ(readFloats(target, 4)[0], 3.0f);
}

// Tint and add, as the frame chains it: each output becomes the next pass's input.
const char* const addProgram = R"(
cbuffer globals { float4 v4Tint; };
Texture2D gInput1;
Texture2D gInput2;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h;
    gOutputBuffer.GetDimensions(w, h);
    float2 uv = float2(id.xy) / float2(w - 1, h - 1);
    gOutputBuffer[id.xy] = gInput1.SampleLevel(smp, uv, 0) + gInput2.SampleLevel(smp, uv, 0) * v4Tint;
}
)";

// The sum starts at 0 and each round adds the tint, so three rounds give 3 in red and alpha and 3
// x 0.44 = 1.32 in green and blue. The inputs are uniform, which keeps the sampling position out
// of the result.
TEST_F(ComputePassTest, TargetsSwapBetweenInputAndOutput) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(addProgram, ZeroTerminated, "main"));
    RenderTarget a(device()), b(device()), one(device());
    for (RenderTarget* target : {&a, &b, &one})
        ASSERT_TRUE(target->create(40, 20, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    a.clear(0, 0, 0, 0);
    one.clear(1, 1, 1, 1);
    pass.setFloat4("v4Tint", 1.0f, 0.44f, 0.44f, 1.0f);
    RenderTarget* from = &a;
    RenderTarget* to = &b;
    for (int round = 0; round < 3; ++round) {
        pass.setTexture("gInput1", from);
        pass.setTexture("gInput2", &one);
        pass.setOutput("gOutputBuffer", to);
        pass.dispatch();
        // Both sides are unbound before the swap. Otherwise the next round would bind a target as
        // input while it is still bound as output.
        pass.setOutput("gOutputBuffer", nullptr);
        pass.setTexture("gInput1", nullptr);
        pass.setTexture("gInput2", nullptr);
        std::swap(from, to);
    }
    // The swap after the last round has already moved the newest result to from.
    std::vector<float> texels = readFloats(*from, 4);
    std::size_t last = texels.size() - 4;
    EXPECT_FLOAT_EQ(texels[last], 3.0f);
    // Adding 0.44 three times may round differently from 3 x 0.44f, hence the comparison with a
    // few units of tolerance.
    EXPECT_FLOAT_EQ(texels[last + 1], 3 * 0.44f);
    EXPECT_FLOAT_EQ(texels[3], 3.0f);
}

TEST_F(ComputePassTest, CompilerMessagesAppearOnlyWhenAskedFor) {
    ComputePass pass(device());
    gpu().setShaderLogging(true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pass.compile("[numthreads(1,1,1)] void main() { undefinedName = 1; }", ZeroTerminated, "main"));
    std::string log = testing::internal::GetCapturedStderr();
    // The device is shared by the tests of the process, and the broken-text test expects silence,
    // so logging has to be off again before anything can end this test.
    gpu().setShaderLogging(false);
    EXPECT_NE(log.find("undefinedName"), std::string::npos) << log;
}

// A valid text with the wrong entry point and a null text both fail by return value, and the
// second attempt on the same pass leaves it uncompiled too.
TEST_F(ComputePassTest, AMissingEntryPointFailsToCompile) {
    ComputePass pass(device());
    EXPECT_FALSE(pass.compile(coverProgram, ZeroTerminated, "notThere"));
    EXPECT_FALSE(pass.compile(nullptr, 0, "main"));
    EXPECT_FALSE(pass.isCompiled());
}

}  // namespace
}  // namespace vexa::test
