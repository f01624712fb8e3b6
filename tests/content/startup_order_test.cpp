// The start-up build and its release as the graphics device sees them, on the null device
// (no GPU, no driver): what is made in which order, that the warm-up frames make nothing,
// and what each half of the release takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/frame_composition.h"
#include "content/post_chain.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"
#include "platform/graphics/null_gpu_device.h"

namespace vexa::test {
namespace {

using namespace platform;

// The null device with every program compiled (to an empty program) and the calls that
// matter here written down in order.
class RecordingDevice : public NullGpuDevice {
public:
    RecordingDevice(std::vector<std::string>& calls) : NullGpuDevice(320, 240), calls_(calls) {}

    TextureHandle createTexture2D(const TextureDesc& d, const SubresourceData* i) override {
        return note("texture", NullGpuDevice::createTexture2D(d, i));
    }
    BufferHandle createBuffer(const BufferDesc& d, const void* i) override {
        return note("buffer", NullGpuDevice::createBuffer(d, i));
    }
    ShaderHandle compileShader(const ShaderSource& source, ShaderReflection&, std::string*) override {
        return note(std::string("compile ") + source.entryPoint, ShaderHandle{nextHandle()});
    }
    SamplerHandle createSampler(const SamplerDesc& d) override {
        return note("state", NullGpuDevice::createSampler(d));
    }
    RasterizerStateHandle createRasterizerState(const RasterizerDesc& d) override {
        return note("state", NullGpuDevice::createRasterizerState(d));
    }
    BlendStateHandle createBlendState(const BlendDesc& d) override {
        return note("state", NullGpuDevice::createBlendState(d));
    }
    void release(RasterizerStateHandle h) override { calls_.push_back(h ? "release rasterizer" : "release none"); }
    void release(BlendStateHandle h) override { calls_.push_back(h ? "release blend" : "release none"); }
    void release(ShaderHandle h) override { calls_.push_back(h ? "release program" : "release none"); }
    void dispatch(std::uint32_t, std::uint32_t, std::uint32_t) override { calls_.push_back("dispatch"); }
    void draw(std::uint32_t, std::uint32_t) override { calls_.push_back("draw"); }
    void drawIndexed(std::uint32_t, std::uint32_t, std::int32_t) override { calls_.push_back("draw"); }

private:
    template <typename Handle>
    Handle note(const std::string& call, Handle handle) {
        calls_.push_back(call);
        return handle;
    }
    std::vector<std::string>& calls_;
};

class StartupOrderTest : public ::testing::Test {
protected:
    StartupOrderTest() : device(std::make_unique<RecordingDevice>(calls)), objects(device) {}

    std::size_t first(const std::string& call) const {
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    std::size_t last(const std::string& call) const {
        auto at = std::find(calls.rbegin(), calls.rend(), call);
        return at == calls.rend() ? calls.size() : static_cast<std::size_t>(calls.rend() - at - 1);
    }
    std::vector<std::string> between(std::size_t from, std::size_t to, const std::string& prefix) const {
        std::vector<std::string> found;
        for (std::size_t i = from; i < to && i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) found.push_back(calls[i]);
        return found;
    }

    std::vector<std::string> calls;
    GraphicsDevice device;
    StartupBuild objects;
};

TEST_F(StartupOrderTest, TargetsThenProgramsInTableOrderThenMeshesThenStates) {
    objects.build(renderSizeFor(320, 240));
    const std::size_t firstCompile = first("compile main"), firstState = first("state");
    ASSERT_LT(firstCompile, calls.size());
    // The twelve targets come first, before any program.
    EXPECT_EQ(between(0, firstCompile, ""), std::vector<std::string>(12, "texture"));

    // Every program of the table at its stage's entry points: the compute passes first, then
    // the effects (an effect compiles its pixel stage first), each in table order; the lookup
    // table is dispatched once, right after its program, and before the next one.
    std::vector<std::string> expected;
    for (const shaders::ProgramRow& row : shaders::programs()) {
        if (row.stage != shaders::Stage::Compute) continue;
        expected.push_back("compile main");
        if (row.id == shaders::Program::BrdfLut) expected.push_back("dispatch");
    }
    for (const shaders::ProgramRow& row : shaders::programs())
        if (row.stage == shaders::Stage::VertexPixel)
            expected.insert(expected.end(), {"compile ps_main", "compile vs_main"});
    EXPECT_EQ(between(0, firstState, "compile ").size() + 1, expected.size());
    std::vector<std::string> programsAndDispatches;
    for (std::size_t i = 0; i < firstState; ++i)
        if (calls[i].rfind("compile ", 0) == 0 || calls[i] == "dispatch") programsAndDispatches.push_back(calls[i]);
    EXPECT_EQ(programsAndDispatches, expected);

    // The meshes after the programs, the samplers and pipeline states last; nothing is drawn.
    EXPECT_GT(first("buffer"), last("compile vs_main"));
    for (const char* made : {"texture", "buffer", "compile main", "compile ps_main", "compile vs_main"})
        EXPECT_LT(last(made), firstState) << made;
    EXPECT_EQ(first("draw"), calls.size());
}

TEST_F(StartupOrderTest, TheWarmUpFramesDrawEveryPassAndMakeNothing) {
    objects.build(renderSizeFor(320, 240));
    calls.clear();
    FrameComposition composition(objects);
    composition.warmUp();
    const std::size_t draws = between(0, calls.size(), "draw").size();
    const std::size_t dispatches = between(0, calls.size(), "dispatch").size();
    // One scene frame runs each step of the post chain once, dispatched or drawn as its
    // program's row says.
    std::size_t dispatchedSteps = 0;
    for (const PostStep& step : postChain)
        dispatchedSteps += shaders::row(step.program).stage == shaders::Stage::Compute;
    EXPECT_EQ(dispatches, dispatchedSteps);
    EXPECT_GT(draws, std::size(postChain) - dispatchedSteps);
    EXPECT_EQ(calls.size(), draws + dispatches) << "a composed frame creates nothing";
}

TEST_F(StartupOrderTest, TheStatesGoFirstAndEveryProgramWithTheRest) {
    objects.build(renderSizeFor(320, 240));
    std::size_t compiled = between(0, calls.size(), "compile ").size();
    calls.clear();
    objects.releasePipelineStates();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"release blend", "release blend", "release rasterizer", "release rasterizer"}));
    calls.clear();
    objects.releaseAll();
    EXPECT_EQ(between(0, calls.size(), "release program").size(), compiled);
    EXPECT_TRUE(between(0, calls.size(), "release rasterizer").empty());
}

}  // namespace
}  // namespace vexa::test
