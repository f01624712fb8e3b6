// Each post-processing program runs as a full-screen draw in the frame, and its compute
// entry point is what the program tests run: both must write the same texels. An odd size
// catches a swapped or rounded width and height, or a drawn pixel taken at its corner
// instead of its centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/post_chain.h"
#include "gpu/effect.h"
#include "gpu/full_screen_quad.h"
#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

using PostDrawsTest = ShadersTest;

// The constants of every post program, set by name on either kind of program.
template <typename Program>
void setConstants(Program& program) {
    program.setFloat("fBlurWidth", 0.05f);
    const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    program.setFloat4("v4Tint", tint);
    program.setFloat("fDOFBlurWidth", 0.02f);
    program.setFloat("fDOFFocalDistance", 0.6f);
    // A projection of sorts: x and y scaled, the distance in z (the occlusion program
    // divides by it), so sample points spread over the image.
    const float viewProjection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 0.2f, 0};
    program.setMatrix("matViewProjection", viewProjection);
    program.setFloat("fSSAOSampleSize", 0.1f);
    program.setFloat("fSSAOStrength", 0.5f);
    program.setFloat("fSSAOBias", -0.04f);
}

TEST_F(PostDrawsTest, EveryDrawnPostProgramWritesTheTexelsOfItsDispatch) {
    constexpr std::uint32_t w = 37, h = 21;
    // A gradient with an edge, its depth channel (w) between 0.3 and 1.3 with a stretch of sky.
    std::vector<float> texels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            texels.insert(texels.end(), {x / float(w), y / float(h), x > w / 2 ? 1.0f : 0.25f,
                                         y < 3 ? 1000.0f : 0.3f + x / float(w)});
    Texture input(device());
    image(input, w, h, texels);

    int drawn = 0;
    for (const shaders::ProgramRow& row : shaders::programs()) {
        if (std::strncmp(row.usedBy, "post chain", 10) != 0) continue;
        ASSERT_EQ(row.stage, shaders::Stage::VertexPixel) << row.name << " runs as a draw in the frame";
        ++drawn;
        const std::string_view text = row.text();

        ComputePass pass(device());
        compilePass(pass, text);
        for (const auto& binding : pass.reflection()->bindings)
            if (binding.kind == platform::ResourceKind::Texture) pass.setTexture(binding.name.c_str(), &input);
        setConstants(pass);
        RenderTarget dispatched(device());
        output(dispatched, w, h);
        run(pass, dispatched);
        for (const auto& binding : pass.reflection()->bindings)
            if (binding.kind == platform::ResourceKind::Texture) pass.setTexture(binding.name.c_str(), nullptr);

        Effect effect(device());
        ASSERT_TRUE(
            effect.compile(text.data(), static_cast<std::uint32_t>(text.size()), EffectVertexStage | EffectPixelStage))
            << row.name;
        FullScreenQuad quad(device(), &effect.vertexProgram());
        ASSERT_TRUE(quad.create());
        RenderTarget drawnTarget(device());
        output(drawnTarget, w, h);
        const platform::RenderTargetViewHandle view = drawnTarget.renderTargetView();
        device().gpu()->setRenderTargets(1, &view, {});
        platform::Viewport viewport;
        viewport.width = static_cast<float>(w);
        viewport.height = static_cast<float>(h);
        device().gpu()->setViewport(viewport);
        for (const auto& binding : pass.reflection()->bindings)
            if (binding.kind == platform::ResourceKind::Texture) effect.setTexture(binding.name.c_str(), &input);
        effect.setSampler("smp", clampSampler());
        setConstants(effect);
        const float size[2] = {float(w), float(h)};
        effect.setFloat2("v2TargetSize", size);
        effect.apply();
        quad.bind();
        quad.draw();
        device().bindBackBuffer();
        for (const auto& binding : pass.reflection()->bindings)
            if (binding.kind == platform::ResourceKind::Texture) effect.setTexture(binding.name.c_str(), nullptr);

        const std::vector<float> a = readFloats(dispatched, 4), b = readFloats(drawnTarget, 4);
        ASSERT_EQ(a.size(), b.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 4 * sizeof(float)) != 0) ++differing;
        EXPECT_EQ(differing, 0u) << row.name << ": texels that differ between the dispatch and the draw";
    }
    // The rows labelled for the post chain are the programs its steps name.
    std::vector<shaders::Program> chain;
    for (const PostStep& step : postChain)
        if (std::find(chain.begin(), chain.end(), step.program) == chain.end()) chain.push_back(step.program);
    EXPECT_EQ(drawn, static_cast<int>(chain.size()));
}

}  // namespace
}  // namespace vexa::test
