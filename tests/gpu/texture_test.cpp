/*
 * Checks what a texture holds and which views it offers after create(), mostly by writing pixels
 * through initial data, upload() or a clear and reading them back. The creation flags decide which
 * views exist and whether upload() has an effect. The closing tests make creation fail, by format,
 * by size or for want of a device, and require the later calls to do no harm.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "gpu_fixture.h"

namespace vexa::test {
namespace {

// An expected 0 marks a number without a known size. Numbers such as 40 and 44 sit right beside
// accepted ones, so a range drawn too wide would fail.
TEST(BytesPerTexel, FollowsTheFormatFamilies) {
    struct Case {
        std::uint32_t format, bytes;
    };
    const Case cases[] = {{1, 16}, {2, 16}, {4, 16}, {5, 12}, {8, 12}, {15, 8}, {16, 8}, {18, 8}, {27, 4}, {28, 4},
                          {32, 4}, {39, 4}, {41, 4}, {43, 4}, {0, 0},  {9, 0},  {40, 0}, {44, 0}, {45, 0}};
    for (const Case& c : cases) EXPECT_EQ(bytesPerTexel(c.format), c.bytes) << "format " << c.format;
}

using TextureTest = GpuTest;

TEST_F(TextureTest, InitialPixelsComeBackWithRowZeroFirst) {
    Texture texture(device());
    std::uint8_t pixels[3 * 2 * 4];
    // The 24 values run from 0 to 161 without wrapping, so each byte is distinct and a swapped row
    // or channel shows.
    for (std::size_t i = 0; i < sizeof(pixels); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(texture.create(3, 2, FormatRgba8Unorm, 0, pixels));
    EXPECT_EQ(texture.width(), 3u);
    EXPECT_EQ(texture.height(), 2u);
    EXPECT_EQ(texture.depth(), 1u);
    // With no flags the texture can only be read by shaders.
    EXPECT_TRUE(texture.shaderResourceView());
    EXPECT_FALSE(texture.renderTargetView());
    EXPECT_FALSE(texture.unorderedAccessView());
    std::uint8_t back[sizeof(pixels)] = {};
    ASSERT_TRUE(texture.readBack(0, back, sizeof(back)));
    EXPECT_EQ(0, std::memcmp(pixels, back, sizeof(back)));
}

TEST_F(TextureTest, DynamicUploadReplacesThePixels) {
    Texture texture(device());
    ASSERT_TRUE(texture.create(2, 2, FormatRgba32Float, TextureDynamic, nullptr));
    const float pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    texture.upload(pixels);
    EXPECT_EQ(readFloats(texture, 4), std::vector<float>(pixels, pixels + 16));
}

TEST_F(TextureTest, UploadWithoutDynamicUsageChangesNothing) {
    Texture texture(device());
    const float zero[4] = {0, 0, 0, 0};
    ASSERT_TRUE(texture.create(1, 1, FormatRgba32Float, 0, zero));
    const float pixels[4] = {1, 2, 3, 4};
    texture.upload(pixels);
    EXPECT_EQ(readFloats(texture, 4), std::vector<float>(4, 0.0f));
}

TEST_F(TextureTest, RenderTargetAlwaysHasATargetViewAndClears) {
    RenderTarget target(device());
    const float ignored[4] = {9, 9, 9, 9};
    // Flags are 0, yet a RenderTarget still gets its target view; the unordered access view needs
    // its flag.
    ASSERT_TRUE(target.create(4, 2, FormatRgba32Float, 0, ignored));
    EXPECT_TRUE(target.renderTargetView());
    EXPECT_FALSE(target.unorderedAccessView());
    target.clear(0.25f, 0.5f, 0.75f, 1.0f);
    std::vector<float> pixels = readFloats(target, 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_FLOAT_EQ(pixels[i], 0.25f);
        EXPECT_FLOAT_EQ(pixels[i + 3], 1.0f);
    }
}

TEST_F(TextureTest, ClearUnorderedAccessNeedsTheView) {
    RenderTarget plain(device()), access(device());
    ASSERT_TRUE(plain.create(2, 2, FormatRgba32Float, 0, nullptr));
    ASSERT_TRUE(access.create(2, 2, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    // Set to 1 first, so that a 5 from the next call would be noticed.
    plain.clear(1, 1, 1, 1);
    plain.clearUnorderedAccess(5, 5, 5, 5);  // no view: nothing happens
    access.clearUnorderedAccess(2, 3, 4, 5);
    EXPECT_EQ(readFloats(plain, 4), std::vector<float>(16, 1.0f));
    std::vector<float> written = readFloats(access, 4);
    EXPECT_EQ(std::vector<float>(written.begin(), written.begin() + 4), (std::vector<float>{2, 3, 4, 5}));
}

TEST_F(TextureTest, DepthBufferViewsFollowTheFlag) {
    DepthBuffer readable(device()), plain(device());
    ASSERT_TRUE(readable.create(8, 8, 0, DepthShaderReadable, nullptr));
    ASSERT_TRUE(plain.create(8, 8, 0, 0, nullptr));
    EXPECT_TRUE(readable.depthStencilView());
    EXPECT_TRUE(readable.shaderResourceView());
    EXPECT_TRUE(plain.depthStencilView());
    EXPECT_FALSE(plain.shaderResourceView());
    // The format argument was 0, so the depth buffer picks this typeless format itself.
    EXPECT_EQ(readable.format(), static_cast<std::uint32_t>(FormatR24G8Typeless));
}

TEST_F(TextureTest, EmptyOrUnsupportedTexturesFailAndStayUsable) {
    Texture unsupported(device());
    // The size is valid here, so the format alone causes the failure; the next texture fails on
    // its zero width.
    EXPECT_FALSE(unsupported.create(4, 4, 99, 0, nullptr));
    Texture empty(device());
    EXPECT_FALSE(empty.create(0, 4, FormatRgba32Float, 0, nullptr));
    for (Texture* texture : {&unsupported, &empty}) {
        texture->clear(1, 1, 1, 1);
        texture->clearUnorderedAccess(1, 1, 1, 1);
        // A null pointer is harmless here because the texture was never made.
        texture->upload(nullptr);
        texture->generateMips();
        float pixel[4];
        EXPECT_FALSE(texture->readBack(0, pixel, sizeof(pixel)));
    }
}

// A plain TEST without the fixture, so it also runs where no GPU is present.
TEST(TextureWithoutDevice, EveryCallIsANoOp) {
    GraphicsDevice none;
    RenderTarget target(none);
    EXPECT_FALSE(target.create(4, 4, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    target.clear(1, 1, 1, 1);
    target.clearUnorderedAccess(1, 1, 1, 1);
    EXPECT_EQ(target.width(), 4u);  // the size is stored before anything is made
}

}  // namespace
}  // namespace vexa::test
