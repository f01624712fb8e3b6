// The output and overlay programs drawn on a full-screen quad into a small target.
#include <gtest/gtest.h>

#include <cmath>

#include "gpu/effect.h"
#include "gpu/full_screen_quad.h"
#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

// Texels along each side of the square target; the viewport and the row stride of the texel
// lookups use the same value.
constexpr std::uint32_t size = 8;

// The curve starts at 0 and tends to 2.51 / 2.43, about 1.03, for large x, so the clamp is what
// holds bright input at 1.
float acesFilm(float x) {
    return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
}
// The expected colour is tone mapped first and gamma encoded second: 0.5 becomes about 0.616, then
// about 0.80.
float presented(float x) { return std::pow(acesFilm(x), 1 / 2.2f); }

class PresentationProgramsTest : public ShadersTest {
protected:
    void SetUp() override {
        ShadersTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // before the target is created.
        if (IsSkipped()) return;
        ASSERT_TRUE(target_.create(size, size, FormatRgba32Float, 0, nullptr));
        gpu().setRasterizerState({});
        gpu().setBlendState({});
    }
    void compile(Effect& effect, std::string_view text) {
        ASSERT_TRUE(
            effect.compile(text.data(), static_cast<std::uint32_t>(text.size()), EffectPixelStage | EffectVertexStage));
        effect.setSampler("smp", clampSampler());
        // Sizes of 1 stretch the image over the whole target; a test that wants a smaller area
        // sets v2Sizes again after this call.
        const float sizes[2] = {1, 1};
        effect.setFloat2("v2Sizes", sizes);
    }
    // Textures, constants and the blend state must be set before the call. The target is cleared
    // first, so texels the quad doesn't cover, and the backdrop of a blend, hold the given colour.
    std::vector<float> draw(Effect& effect, float r, float g, float b, float a) {
        target_.clear(r, g, b, a);
        platform::RenderTargetViewHandle view = target_.renderTargetView();
        gpu().setRenderTargets(1, &view, {});
        gpu().setViewport({0, 0, static_cast<float>(size), static_cast<float>(size), 0, 1});
        FullScreenQuad quad(device(), &effect.vertexProgram());
        // A fatal assertion needs a function returning void, so this one only records the failure.
        EXPECT_TRUE(quad.create());
        effect.apply();
        quad.bind();
        quad.draw();
        return readFloats(target_, 4);
    }
    RenderTarget target_{device()};
};

TEST_F(PresentationProgramsTest, OutputToneMapsGammaEncodesAndFadesTowardTheClearColour) {
    Effect output(device());
    compile(output, shaders::text(shaders::Program::Output));
    Texture input(device());
    image(input, 2, 2, flat(2, 2, 0.0f, 0.5f, 100.0f, 0.3f));
    output.setTexture("texInput", &input);
    const float clearColour[3] = {1.0f, 0.96f, 0.98f};
    output.setFloat3("v3ClearColor", clearColour);
    const float shown[3] = {0.0f, presented(0.5f), 1.0f};  // large inputs are clamped to 1
    EXPECT_NEAR(presented(100.0f), 1.0f, 1e-6);
    // Fade 1 shows the image and 0 the clear colour; at 0.25 red is 1 + (0 - 1) * 0.25 = 0.75.
    for (float fade : {1.0f, 0.25f, 0.0f}) {
        output.setFloat("fBlend", fade);
        std::vector<float> texels = draw(output, 0, 0, 0, 0);
        for (std::size_t i = 0; i < texels.size(); i += 4) {
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(texels[i + c], clearColour[c] + (shown[c] - clearColour[c]) * fade, 1e-5) << fade;
            ASSERT_EQ(texels[i + 3], 1.0f) << "alpha is always 1";
        }
    }
    // The texture was declared after the effect and is destroyed before it, so it is unbound
    // first.
    output.setTexture("texInput", nullptr);
}

TEST_F(PresentationProgramsTest, OutputCoversTheCentredAreaWithTheImageUpright) {
    Effect output(device());
    compile(output, shaders::text(shaders::Program::Output));
    // Rows from the top: red 0.25 above, 4.0 below.
    std::vector<float> texels = {0.25f, 0, 0, 1, 0.25f, 0, 0, 1, 4.0f, 0, 0, 1, 4.0f, 0, 0, 1};
    Texture input(device());
    image(input, 2, 2, texels);
    output.setTexture("texInput", &input);
    output.setFloat("fBlend", 1.0f);
    // Half of 8 texels, centred, covers columns and rows 2 to 5, so (2, 2) and (5, 5) are opposite
    // corners inside.
    const float half[2] = {0.5f, 0.5f};
    output.setFloat2("v2Sizes", half);
    // The programs' clamped colours can't be negative, so -1 marks untouched texels.
    std::vector<float> out = draw(output, -1, -1, -1, -1);
    auto red = [&](std::uint32_t x, std::uint32_t y) { return out[(y * size + x) * 4]; };
    EXPECT_EQ(red(0, 0), -1.0f) << "outside the area the target keeps its contents";
    EXPECT_EQ(red(7, 3), -1.0f);
    EXPECT_NEAR(red(2, 2), presented(0.25f), 1e-5) << "the top-left of the area shows the top of the image";
    EXPECT_NEAR(red(5, 5), presented(4.0f), 1e-5);
    output.setTexture("texInput", nullptr);
}

TEST_F(PresentationProgramsTest, OverlayBlendsItsTextureWithItsOpacity) {
    Effect overlay(device());
    compile(overlay, shaders::text(shaders::Program::Overlay));
    BlendState alpha(device());
    ASSERT_TRUE(alpha.create(BlendState::alphaBlending()));
    Texture card(device());
    image(card, 2, 2, flat(2, 2, 2.0f, 1.0f, 0.0f, 0.8f));  // over-range colour is clamped to 1
    overlay.setTexture("texInput", &card);
    overlay.setFloat("fTime", 12.0f);
    for (float fade : {1.0f, 0.5f, 0.0f}) {
        overlay.setFloat("fBlend", fade);
        alpha.apply();
        std::vector<float> texels = draw(overlay, 0, 0, 1, 1);
        // draw leaves the blend state alone, so it is reset here.
        gpu().setBlendState({});
        // At fade 0.5 the opacity is 0.4, and over the blue backdrop the result is (0.4, 0.4,
        // 0.6).
        float a = 0.8f * fade;
        const float expected[3] = {a * 1.0f, a * 1.0f, 1 - a};
        for (std::size_t i = 0; i < texels.size(); i += 4)
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(texels[i + c], expected[c], 1e-5) << "fade " << fade;
    }
    overlay.setTexture("texInput", nullptr);
}

}  // namespace
}  // namespace vexa::test
