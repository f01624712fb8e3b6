#pragma once
// The shader tests run on the GPU tests' shared headless device (they skip without EGL),
// with helpers for compute passes and images.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "gpu/compute_pass.h"
#include "gpu/graphics_device.h"
#include "gpu/sampler.h"
#include "gpu/texture.h"
#include "platform/graphics/gpu_device_factory.h"
#include "tests/gpu/gpu_fixture.h"

namespace vexa::test {

class ShadersTest : public GpuTest {
protected:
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
};

}  // namespace vexa::test
