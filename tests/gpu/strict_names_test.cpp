// Strict mode reports a name that no compiled program declares, once, under the kind it was
// set as; names some other program declares are the scene graph's ordinary writes.
#include <gtest/gtest.h>

#include "gpu/compute_pass.h"
#include "gpu/strict_names.h"
#include "gpu/texture.h"
#include "gpu_fixture.h"

namespace vexa::test {
namespace {

const char* const firstProgram = R"(
cbuffer constants { float fStrictA; };
Texture2D<float4> texStrictInput;
SamplerState smpStrict;
RWTexture2D<float4> gStrictOutput;
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    gStrictOutput[id.xy] = texStrictInput.SampleLevel(smpStrict, float2(0, 0), 0) * fStrictA;
}
)";

const char* const secondProgram = R"(
cbuffer constants { float fStrictB; };
RWTexture2D<float4> gStrictOutput;
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) { gStrictOutput[id.xy] = float4(fStrictB, 0, 0, 1); }
)";

class StrictNamesTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        wasEnabled_ = strict_names::enabled();
        strict_names::clearReported();
    }
    void TearDown() override {
        strict_names::setEnabled(wasEnabled_);
        strict_names::clearReported();
    }
    bool wasEnabled_ = false;
};

TEST_F(StrictNamesTest, ReportsEachNameNoProgramDeclaresOnce) {
    ComputePass first(device()), second(device());
    ASSERT_TRUE(first.compile(firstProgram, ZeroTerminated, "main"));
    ASSERT_TRUE(second.compile(secondProgram, ZeroTerminated, "main"));
    RenderTarget target(device());
    ASSERT_TRUE(target.create(1, 1, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    strict_names::setEnabled(true);

    first.setFloat("fStrictA", 1.0f);              // declared here
    first.setFloat("fStrictB", 1.0f);              // declared by the other program
    second.setTexture("texStrictInput", &target);  // likewise
    first.setFloat("fStrictMisspelt", 1.0f);       // declared by none
    second.setFloat("fStrictMisspelt", 1.0f);      // the same name again
    first.setTexture("smpStrict", &target);        // a sampler's name set as a texture
    first.setSampler("texStrictInput", nullptr);   // a texture's name set as a sampler
    first.setOutput("gStrictMissing", &target);
    first.setOutput("gStrictOutput", nullptr);
    const std::vector<std::string> expected = {"constant fStrictMisspelt", "texture smpStrict",
                                               "sampler texStrictInput", "output gStrictMissing"};
    EXPECT_EQ(strict_names::reported(), expected);
}

TEST_F(StrictNamesTest, OffReportsNothing) {
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(secondProgram, ZeroTerminated, "main"));
    strict_names::setEnabled(false);
    pass.setFloat("fStrictNowhere", 1.0f);
    pass.setTexture("texStrictNowhere", nullptr);
    EXPECT_TRUE(strict_names::reported().empty());
}

}  // namespace
}  // namespace vexa::test
