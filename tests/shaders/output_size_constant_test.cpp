// The compute programs as they are compiled for compilers without RWTexture2D::GetDimensions
// (the Windows check under Wine, output_size_variant.h) must draw exactly what the shipped
// programs draw: the size they read from uOutputSize is the one GetDimensions returns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output_size_variant.h"
#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

using OutputSizeConstantTest = ShadersTest;

TEST_F(OutputSizeConstantTest, EveryComputeProgramDrawsTheSameWithTheSizeFromTheConstant) {
    // A gradient with an edge, bound to every texture a program reads; an odd size, so that
    // width and height cannot be swapped or rounded unnoticed.
    constexpr std::uint32_t w = 37, h = 21;
    std::vector<float> texels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            texels.insert(texels.end(), {x / float(w), y / float(h), x > w / 2 ? 1.0f : 0.25f, 1.0f});
    Texture input(device());
    image(input, w, h, texels);

    for (const shaders::ProgramRow& c : shaders::programs()) {
        if (c.stage != shaders::Stage::Compute) continue;
        // The lookup table writes two channels, the post programs four.
        const bool table = c.id == shaders::Program::BrdfLut;
        const std::uint32_t format = table ? FormatRg32Float : FormatRgba32Float, channels = table ? 2 : 4;
        const std::string_view text = c.text();
        const std::string sized = withOutputSizeConstant(text);
        std::vector<float> pictures[2];
        for (int variant = 0; variant < 2; ++variant) {
            ComputePass pass(device());
            compilePass(pass, variant == 0 ? text : std::string_view(sized));
            EXPECT_EQ(pass.reflection()->findVariable(0, "uOutputSize") != nullptr, variant == 1) << c.name;
            for (const auto& binding : pass.reflection()->bindings)
                if (binding.kind == platform::ResourceKind::Texture) pass.setTexture(binding.name.c_str(), &input);
            if (pass.reflection()->findVariable(0, "fBlurWidth") != nullptr) pass.setFloat("fBlurWidth", 0.05f);
            if (pass.reflection()->findVariable(0, "v4Tint") != nullptr)
                pass.setFloat4("v4Tint", 1.0f, 0.5f, 0.25f, 1.0f);
            RenderTarget result(device());
            output(result, w, h, format);
            run(pass, result);
            pictures[variant] = readFloats(result, channels);
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size()) << c.name;
        EXPECT_EQ(std::memcmp(pictures[0].data(), pictures[1].data(), pictures[0].size() * sizeof(float)), 0) << c.name;
    }
}

}  // namespace
}  // namespace vexa::test
