#pragma once
// A small headless device shared by the shader tests of one process; tests skip when this
// machine cannot make an EGL context.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "gpu/compute_pass.h"
#include "gpu/graphics_device.h"
#include "gpu/sampler.h"
#include "gpu/texture.h"
#include "platform/graphics/device_factory.h"

namespace vexa::test {

class ShadersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (device_ != nullptr || !unavailable_.empty()) return;
        std::string error;
        auto* device = new GraphicsDevice;
        if (!device->createHeadless(64, 32, error)) {
            unavailable_ = error.empty() ? "no device" : error;
            delete device;
            return;
        }
        device_ = device;
    }
    void SetUp() override {
        if (device_ == nullptr) GTEST_SKIP() << "no headless OpenGL 4.5 device: " << unavailable_;
    }
    // Without a backend the objects of a skipped test are made on an empty device.
    GraphicsDevice& device() { return device_ != nullptr ? *device_ : noDevice_; }
    platform::GpuDevice& gpu() { return *device_->gpu(); }

    // Reads level `mip` of an RGBA32F or RG32F texture as floats.
    std::vector<float> readFloats(const Texture& texture, std::uint32_t channels, std::uint32_t mip = 0) {
        std::uint32_t w = std::max(texture.width() >> mip, 1u), h = std::max(texture.height() >> mip, 1u);
        std::vector<float> pixels(static_cast<std::size_t>(w) * h * channels);
        EXPECT_TRUE(texture.readBack(mip, pixels.data(), pixels.size() * sizeof(float)));
        return pixels;
    }

    // A compute pass of one of the stored program texts, with "smp" set to linear clamp.
    void compilePass(ComputePass& pass, std::string_view text) {
        ASSERT_TRUE(pass.compile(text.data(), static_cast<std::uint32_t>(text.size()), "main"));
        if (!clamp_) {
            clamp_ = new Sampler(device());
            ASSERT_TRUE(clamp_->create(Sampler::linearClamp()));
        }
        pass.setSampler("smp", clamp_);
    }
    // An RGBA32F input texture of the given texels.
    void image(Texture& texture, std::uint32_t width, std::uint32_t height, const std::vector<float>& texels) {
        ASSERT_EQ(texels.size(), static_cast<std::size_t>(width) * height * 4);
        ASSERT_TRUE(texture.create(width, height, FormatRgba32Float, 0, texels.data()));
    }
    // An RGBA32F image of one colour.
    static std::vector<float> flat(std::uint32_t width, std::uint32_t height, float r, float g, float b, float a) {
        std::vector<float> texels;
        for (std::uint32_t i = 0; i < width * height; ++i) texels.insert(texels.end(), {r, g, b, a});
        return texels;
    }
    void output(RenderTarget& target, std::uint32_t width, std::uint32_t height,
                std::uint32_t format = FormatRgba32Float) {
        ASSERT_TRUE(target.create(width, height, format, TextureUnorderedAccess, nullptr));
    }
    // Runs the pass into `target` and unbinds the output again.
    void run(ComputePass& pass, RenderTarget& target) {
        pass.setOutput("gOutputBuffer", &target);
        pass.dispatch();
        pass.setOutput("gOutputBuffer", nullptr);
    }
    const Sampler* clampSampler() const { return clamp_; }

    static inline Sampler* clamp_ = nullptr;  // made on first use, lives as long as the device
    static inline GraphicsDevice* device_ = nullptr;  // lives until the process ends
    static inline std::string unavailable_;
    static inline GraphicsDevice noDevice_;
};

}  // namespace vexa::test
