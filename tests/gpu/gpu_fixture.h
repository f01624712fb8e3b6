#pragma once
// A small headless device shared by the tests of one process; tests skip when this
// machine cannot make an EGL context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/graphics_device.h"
#include "gpu/texture.h"
#include "platform/graphics/gpu_device_factory.h"

namespace vexa::test {

class GpuTest : public ::testing::Test {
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

    static inline GraphicsDevice* device_ = nullptr;  // lives until the process ends
    static inline std::string unavailable_;
    static inline GraphicsDevice noDevice_;
};

}  // namespace vexa::test
