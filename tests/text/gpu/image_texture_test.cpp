// An image becomes an RGBA8 texture holding exactly its texels, rows from the top.
#include <gtest/gtest.h>

#include "gpu/graphics_device.h"
#include "gpu/texture.h"
#include "platform/graphics/gpu_device_factory.h"
#include "scene/text/image.h"

namespace vexa {
namespace {

class PatternImage : public Image {
public:
    PatternImage() : Image(3, 2) {
        for (std::uint32_t k = 0; k < texelCount(); ++k) pixels()[k] = 0x01020304u * (k + 1);
    }
};

TEST(ImageTexture, WithoutBackendThereIsNoTexture) {
    GraphicsDevice device;
    PatternImage image;
    EXPECT_EQ(image.toTexture(device), nullptr);
}

TEST(ImageTexture, TextureHoldsTheTexels) {
    std::string error;
    auto gpu = platform::createHeadlessDevice(16, 16, error);
    if (!gpu) GTEST_SKIP() << "no headless OpenGL 4.5 device: " << error;
    GraphicsDevice device(std::move(gpu));
    {
        PatternImage image;
        Texture* texture = image.toTexture(device);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, image.texture());
        EXPECT_EQ(texture->width(), 3u);
        EXPECT_EQ(texture->height(), 2u);
        EXPECT_EQ(texture->format(), std::uint32_t(FormatRgba8Unorm));
        std::uint32_t back[6] = {};
        ASSERT_TRUE(texture->readBack(0, back, sizeof back));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(back[k], image.pixels()[k]) << "texel " << k;
    }  // the image releases its texture while the device still lives
}

}  // namespace
}  // namespace vexa
