// Views over part of a mip chain, made through the device interface directly.
#include <gtest/gtest.h>

#include "gpu/compute_pass.h"
#include "gpu_fixture.h"

namespace vexa::test {
namespace {

using DeviceViewsTest = GpuTest;

TEST_F(DeviceViewsTest, AViewFromLevelOneReadsLevelOneAsItsFirst) {
    platform::TextureDesc desc;
    desc.width = desc.height = 4;
    // Zero asks for the whole chain: 4 x 4, 2 x 2 and 1 x 1, three levels.
    desc.mipLevels = 0;
    desc.format = platform::Format::R32G32B32A32Float;
    desc.bindFlags = platform::BindShaderResource | platform::BindRenderTarget;
    desc.generateMips = true;
    platform::TextureHandle texture = gpu().createTexture2D(desc, nullptr);
    ASSERT_TRUE(texture);
    platform::RenderTargetViewHandle level0 = gpu().createRenderTargetView(texture, {desc.format, 0});
    platform::RenderTargetViewHandle level1 = gpu().createRenderTargetView(texture, {desc.format, 1});
    EXPECT_FALSE(gpu().createRenderTargetView(texture, {desc.format, 3}));  // the chain has levels 0 to 2
    // The two levels get different values through their own views, so the number read later tells
    // which level it came from.
    const float zero[4] = {0, 0, 0, 0}, seven[4] = {7, 7, 7, 7};
    gpu().clearRenderTarget(level0, zero);
    gpu().clearRenderTarget(level1, seven);
    // The last two values are the first level and the number of levels. Within this view level 0
    // means level 1 of the texture, so the program's Load at mip 0 must return 7; a view that
    // ignored its first level would return 0.
    platform::ShaderResourceViewHandle fromOne = gpu().createShaderResourceView(texture, {desc.format, 1, 1});
    ASSERT_TRUE(fromOne);
    EXPECT_FALSE(gpu().createShaderResourceView(texture, {desc.format, 3, 1}));

    const char* text = R"(
        Texture2D gInputBuffer;
        RWTexture2D<float4> gOutputBuffer;
        [numthreads(1, 1, 1)]
        void main(uint3 id : SV_DispatchThreadID) { gOutputBuffer[id.xy] = gInputBuffer.Load(int3(0, 0, 0)); }
    )";
    ComputePass pass(device());
    ASSERT_TRUE(pass.compile(text, ZeroTerminated, "main"));
    RenderTarget output(device());
    ASSERT_TRUE(output.create(1, 1, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    pass.setResource("gInputBuffer", fromOne);
    pass.setOutput("gOutputBuffer", &output);
    pass.dispatch();
    pass.setOutput("gOutputBuffer", nullptr);
    // An empty handle unbinds the view before it is released below.
    pass.setResource("gInputBuffer", {});
    EXPECT_EQ(readFloats(output, 4)[0], 7.0f);

    // The views go first and the texture they look into goes last.
    gpu().release(fromOne);
    gpu().release(level1);
    gpu().release(level0);
    gpu().release(texture);
    gpu().release(texture);  // twice, and a null handle: both ignored
    gpu().release(platform::TextureHandle{});
}

}  // namespace
}  // namespace vexa::test
