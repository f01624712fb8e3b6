// Cost of the presentation's programs at 1280 x 720: the seven post-processing dispatches
// of one frame (SSAO, FXAA, depth of field, three blur levels, tint), each one on its own,
// and the one-off 512 x 512 BRDF lookup table made at start-up.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "gpu/compute_pass.h"
#include "gpu/graphics_device.h"
#include "gpu/sampler.h"
#include "gpu/texture.h"
#include "shaders/programs.h"

namespace {

using namespace vexa;

constexpr std::uint32_t width = 1280, height = 720;

struct Bench {
    std::string error;
    GraphicsDevice device;
    bool ok = false;
    // A failed creation leaves ok false and the reason in error; both benchmarks check ok first
    // and skip with that text instead of touching the device.
    Bench() { ok = device.createHeadless(width, height, error); }
};

// The first call creates the context and later calls return the same object, so a failed creation
// is remembered and not retried. It is never deleted, so no destructor runs against the graphics
// context at process exit.
Bench& bench() {
    static Bench* instance = new Bench;  // one context for the whole run
    return *instance;
}

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
bool compile(ComputePass& pass, std::string_view text) {
    return pass.compile(text.data(), static_cast<std::uint32_t>(text.size()), "main");
}

// The frame's targets with plausible contents: a plane at distance 5 with a normal toward
// the camera, a mid-grey image.
struct Frame {
    RenderTarget colour, position, normal, depth, postA, postB, blur[3];
    Sampler clamp;
    bool ok = true;
    explicit Frame(GraphicsDevice& device)
        : colour(device),
          position(device),
          normal(device),
          depth(device),
          postA(device),
          postB(device),
          blur{RenderTarget(device), RenderTarget(device), RenderTarget(device)},
          clamp(device) {
        // After the first failed create, the && skips the remaining ones and ok stays false;
        // postPass reads it before running any pass.
        for (RenderTarget* target : {&colour, &position, &normal, &postA, &postB})
            ok = ok && target->create(width, height, FormatRgba32Float, TextureUnorderedAccess, nullptr);
        // Each level halves the one before: 640 x 360, 320 x 180, then 160 x 90.
        for (std::uint32_t i = 0; i < 3; ++i)
            ok = ok && blur[i].create(width >> (i + 1), height >> (i + 1), FormatRgba32Float, TextureUnorderedAccess,
                                      nullptr);
        // The passes only read depth, so it is made without unordered access and gets its contents
        // from the clear below.
        ok = ok && depth.create(width, height, FormatR32Float, 0, nullptr);
        ok = ok && clamp.create(Sampler::linearClamp());
        colour.clear(0.5f, 0.5f, 0.5f, 1);
        // The fourth component repeats the distance 5, in agreement with the depth target.
        position.clear(0, 0, 5, 5);
        normal.clear(0, 0, -1, 1);
        depth.clear(5, 5, 5, 5);
    }
};

// 1.7778 is 1280 / 720. Taking points as row vectors, z becomes z - 0.1 and w becomes z, so the
// plane at distance 5 lands at 4.9 / 5 = 0.98.
const float projection[16] = {1, 0, 0, 0, 0, 1.7778f, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};

// Arg: 0 SSAO, 1 FXAA, 2 depth of field, 3 blur chain (three levels), 4 tint, 5 all of them.
void postPass(benchmark::State& state) {
    if (!bench().ok) {
        state.SkipWithError(("no headless OpenGL device: " + bench().error).c_str());
        return;
    }
    GraphicsDevice& device = bench().device;
    Frame frame(device);
    ComputePass ssao(device), fxaa(device), dof(device), blur(device), tint(device);
    if (!frame.ok || !compile(ssao, shaders::text(shaders::Program::Ssao)) ||
        !compile(fxaa, shaders::text(shaders::Program::Fxaa)) || !compile(dof, shaders::text(shaders::Program::Dof)) ||
        !compile(blur, shaders::text(shaders::Program::Blur)) ||
        !compile(tint, shaders::text(shaders::Program::Tint))) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::int64_t which = state.range(0);
    // Argument 5 matches every pass, while 0 to 4 match just their own, so one loop body serves
    // both the single and the combined runs.
    auto run = [&](std::int64_t pass) { return which == 5 || which == pass; };
    for (auto _ : state) {
        if (run(0)) {
            ssao.setSampler("smp", &frame.clamp);
            ssao.setMatrix("matViewProjection", projection);
            ssao.setFloat("fSSAOSampleSize", 0.1f);
            ssao.setFloat("fSSAOStrength", 0.5f);
            ssao.setFloat("fSSAOBias", -0.04f);
            ssao.setTexture("texPositionDepth", &frame.position);
            ssao.setTexture("texDepth", &frame.depth);
            ssao.setTexture("texNormal", &frame.normal);
            ssao.setTexture("texInput", &frame.colour);
            ssao.setOutput("gOutputBuffer", &frame.postA);
            ssao.dispatch();
            // postA is FXAA's input next, so it must stop being an output first. The input
            // textures can stay bound, as no pass writes to them.
            ssao.setOutput("gOutputBuffer", nullptr);
        }
        if (run(1)) {
            fxaa.setSampler("smp", &frame.clamp);
            fxaa.setTexture("gInputBuffer", &frame.postA);
            fxaa.setTexture("texDepth", &frame.depth);
            fxaa.setOutput("gOutputBuffer", &frame.postB);
            fxaa.dispatch();
            fxaa.setOutput("gOutputBuffer", nullptr);
            fxaa.setTexture("texDepth", nullptr);
            fxaa.setTexture("gInputBuffer", nullptr);
        }
        if (run(2)) {
            dof.setSampler("smp", &frame.clamp);
            dof.setFloat("fDOFBlurWidth", 10.0f);
            dof.setFloat("fDOFFocalDistance", 3.0f);
            // Reads FXAA's result from postB and writes back into postA, so two full-size targets
            // carry the whole chain. That works because FXAA has already released postA as its
            // input.
            dof.setTexture("texInput", &frame.postB);
            dof.setOutput("gOutputBuffer", &frame.postA);
            dof.dispatch();
            dof.setOutput("gOutputBuffer", nullptr);
            dof.setTexture("texInput", nullptr);
        }
        if (run(3)) {
            blur.setSampler("smp", &frame.clamp);
            // The first level reads the full-size postA; each later one reads the level written
            // just before it.
            const ResourceViews* input = &frame.postA;
            for (int i = 0; i < 3; ++i) {
                blur.setTexture("gInputBuffer", input);
                blur.setOutput("gOutputBuffer", &frame.blur[i]);
                // The width grows with the level: 0.01, 0.02, 0.03.
                blur.setFloat("fBlurWidth", (i + 1) * 0.01f);
                blur.dispatch();
                // This level becomes the next round's input, so it is unbound as an output before
                // the pointer moves on.
                blur.setOutput("gOutputBuffer", nullptr);
                blur.setTexture("gInputBuffer", nullptr);
                input = &frame.blur[i];
            }
        }
        if (run(4)) {
            tint.setSampler("smp", &frame.clamp);
            // Combines the sharp image with the smallest blur level and writes postB, which depth
            // of field unbound as its input.
            tint.setTexture("gInput1", &frame.postA);
            tint.setTexture("gInput2", &frame.blur[2]);
            tint.setOutput("gOutputBuffer", &frame.postB);
            tint.setFloat4("v4Tint", 1.0f, 0.44f, 0.44f, 1.0f);
            tint.dispatch();
            tint.setOutput("gOutputBuffer", nullptr);
            tint.setTexture("gInput2", nullptr);
            tint.setTexture("gInput1", nullptr);
        }
        // Waits for the submitted work, so an iteration's time includes the GPU's share and not
        // just the cost of issuing calls.
        device.gpu()->finish();
    }
}
// Both ends of the range are included, giving six runs. Wall-clock time is used because waiting
// for the GPU costs little CPU time.
BENCHMARK(postPass)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up lookup table: 512 x 512 texels of 1024 samples each.
void brdfLookupTable(benchmark::State& state) {
    if (!bench().ok) {
        state.SkipWithError(("no headless OpenGL device: " + bench().error).c_str());
        return;
    }
    GraphicsDevice& device = bench().device;
    ComputePass lut(device);
    RenderTarget table(device);
    if (!compile(lut, shaders::text(shaders::Program::BrdfLut)) ||
        !table.create(512, 512, FormatRg32Float, TextureUnorderedAccess, nullptr)) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        lut.setOutput("gOutputBuffer", &table);
        lut.dispatch();
        lut.setOutput("gOutputBuffer", nullptr);
        device.gpu()->finish();
    }
}
// One dispatch takes 512 x 512 x 1024, about 268 million samples, so the count is fixed at three
// instead of being chosen by the library.
BENCHMARK(brdfLookupTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
