// Cost of the GPU layer at presentation size (1280 x 720): a 32-tap full-screen compute
// pass, a full-screen draw into three RGBA32F targets, and the layer's own CPU cost per
// draw and per dispatch, name lookups included (measured on tiny outputs, so the
// rasteriser does next to no work).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "gpu/compute_pass.h"
#include "gpu/full_screen_quad.h"
#include "gpu/graphics_device.h"
#include "gpu/sampler.h"
#include "gpu/shader_program.h"
#include "gpu/texture.h"
#include "platform/graphics/gpu_device_factory.h"
#include "driverless_device.h"

namespace {

using namespace vexa;

// Averages 32 samples around each texel, the offsets scaled by fBlurWidth. Dividing by w - 1 puts
// the last column at exactly 1: 1279 / 1279. The loop count and the final divisor must both match
// the table's length. blurPass sets the resources by the names declared here, so a rename has to
// be made in both places.
const char* const blurProgram = R"(
cbuffer globals { float fBlurWidth; };
static const float2 poisson[32] = {
    float2(0.00765049, -0.00298278), float2(0.3703752, -0.5510928), float2(0.7397233, 0.1963606),
    float2(0.9631703, 0.0597415), float2(0.3058292, -0.1531571), float2(0.5449132, -0.06493016),
    float2(0.7374964, -0.5524386), float2(0.3969666, 0.3991965), float2(0.1005934, 0.1149167),
    float2(0.6613356, 0.6880853), float2(0.8474696, 0.4420295), float2(0.2120757, 0.6764852),
    float2(0.07824071, 0.4066002), float2(-0.3758405, 0.3607154), float2(-0.02451896, 0.8124223),
    float2(-0.1715173, 0.1293031), float2(-0.6590942, 0.1762535), float2(-0.3230772, -0.1070815),
    float2(-0.523091, 0.7081024), float2(-0.6366614, 0.4648632), float2(-0.2580664, 0.688525),
    float2(0.3490851, 0.9124466), float2(-0.3321458, 0.9335627), float2(-0.1182792, -0.2795437),
    float2(0.1650501, -0.4074251), float2(0.4539726, -0.8407056), float2(0.117203, -0.932584),
    float2(-0.1193839, -0.5295609), float2(-0.6119307, -0.1087354), float2(-0.6372787, -0.3819547),
    float2(0.4984271, -0.3271379), float2(-0.9345228, 0.1344223) };
Texture2D gInputBuffer;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    uint w, h;
    gOutputBuffer.GetDimensions(w, h);
    float2 uv = float2(id.xy) / float2(w - 1, h - 1);
    float4 colour = 0;
    for (int i = 0; i < 32; ++i) colour += gInputBuffer.SampleLevel(smp, uv + poisson[i] * fBlurWidth, 0);
    gOutputBuffer[id.xy] = colour / 32;
}
)";

// One text with two entry points, compiled once as the vertex and once as the pixel program. The
// uv comes from the position, not from the vertex's own uv: x from -1 to 1 becomes 0 to 1, and y
// is flipped, so y = 1 gives 0.
const char* const gbufferProgram = R"(
cbuffer constants { float2 v2Sizes; float fBlend; float3 v3ClearColor; };
struct VSIn { float3 position : POSITION; float2 uv : TEXCOORD0; };
struct VSOut { float4 position : SV_Position; float2 uv : TEXCOORD0; };
VSOut vs_main(VSIn input) {
    VSOut output;
    output.position = float4(input.position.xy * v2Sizes, input.position.z, 1);
    output.uv = float2(input.position.x / 2 + 0.5, 1 - (input.position.y / 2 + 0.5));
    return output;
}
struct PSOut { float4 colour : SV_Target0; float4 position : SV_Target1; float4 normal : SV_Target2; };
PSOut ps_main(VSOut input) {
    PSOut output;
    output.colour = float4(v3ClearColor * fBlend, 1);
    output.position = float4(input.uv, 0, 1);
    output.normal = float4(0, 0, 1, 1);
    return output;
}
)";

// One thread, one texel: what a dispatch costs the CPU besides the shading.
const char* const tinyProgram = R"(
cbuffer globals { float fBlurWidth; };
Texture2D gInputBuffer;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    gOutputBuffer[id.xy] = gInputBuffer.SampleLevel(smp, float2(0.5, 0.5), 0) * fBlurWidth;
}
)";

// Member order matters: error must be constructed before the device's initialiser writes to it,
// and driverless wraps the GPU device that device owns. If creation fails, driverless stays
// unattached, so benchmarks go through haveDevice first.
struct Bench {
    std::string error;  // before the device, which fills it
    GraphicsDevice device;
    GraphicsDevice driverless;  // the same device with draws and dispatches left out
    Bench() : device(platform::createHeadlessDevice(1280, 720, error)) {
        if (device.gpu() != nullptr) driverless.attach(std::make_unique<bench::DriverlessDevice>(*device.gpu()));
    }
};

// Built on the first call and never deleted, so no GPU teardown runs during static destruction at
// exit.
Bench& bench() {
    static Bench* instance = new Bench;  // one context for the whole run
    return *instance;
}

// On false the benchmark is already marked as skipped with the creation error, and the caller has
// only to return.
bool haveDevice(benchmark::State& state) {
    if (bench().device.gpu() != nullptr) return true;
    state.SkipWithError(("no headless OpenGL device: " + bench().error).c_str());
    return false;
}

// At 1280 x 720 each iteration takes 32 samples for 921600 texels, about 29.5 million, so shading
// outweighs the set-up calls that are timed with it.
void blurPass(benchmark::State& state) {
    if (!haveDevice(state)) return;
    GraphicsDevice& device = bench().device;
    ComputePass pass(device);
    RenderTarget input(device), output(device);
    if (!pass.compile(blurProgram, ZeroTerminated, "main") ||
        !input.create(1280, 720, FormatRgba32Float, TextureUnorderedAccess, nullptr) ||
        !output.create(1280, 720, FormatRgba32Float, TextureUnorderedAccess, nullptr)) {
        state.SkipWithError("set-up failed");
        return;
    }
    input.clear(0.5f, 0.5f, 0.5f, 1.0f);
    for (auto _ : state) {
        pass.setFloat("fBlurWidth", 0.01f);
        pass.setTexture("gInputBuffer", &input);
        pass.setOutput("gOutputBuffer", &output);
        pass.dispatch();
        // Unbinding is part of the timed work, and it leaves neither local target bound when the
        // loop ends.
        pass.setOutput("gOutputBuffer", nullptr);
        pass.setTexture("gInputBuffer", nullptr);
        // Without this wait an iteration would measure only the issuing of the dispatch.
        device.gpu()->finish();
    }
}
// Real time, because the main thread's CPU time would miss work done while it waits in finish().
BENCHMARK(blurPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything one full-screen draw into three targets needs. The vertex program is declared before
// the quad, which receives its address during construction. The constructor sets the targets,
// viewport and rasteriser state once and draw() relies on them staying set, so another setup on
// the same device would take them over.
struct DrawSetup {
    VertexProgram vertex;
    PixelProgram pixel;
    FullScreenQuad quad;
    RenderTarget targets[3];
    bool ok = false;
    DrawSetup(GraphicsDevice& device, std::uint32_t width, std::uint32_t height)
        : vertex(device),
          pixel(device),
          quad(device, &vertex),
          targets{RenderTarget(device), RenderTarget(device), RenderTarget(device)} {
        ok = vertex.compile(gbufferProgram, ZeroTerminated, "vs_main") &&
             pixel.compile(gbufferProgram, ZeroTerminated, "ps_main") && quad.create();
        platform::RenderTargetViewHandle views[3];
        for (int i = 0; i < 3; ++i) {
            // After a first failure ok short-circuits the remaining creations; callers must test
            // ok before drawing.
            ok = ok && targets[i].create(width, height, FormatRgba32Float, TextureUnorderedAccess, nullptr);
            views[i] = targets[i].renderTargetView();
        }
        device.gpu()->setRenderTargets(3, views, {});
        device.gpu()->setViewport({0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1});
        device.gpu()->setRasterizerState({});
    }
    // Sets the constants by name on every call, so the string lookups are part of what the CPU
    // benchmarks measure.
    void draw(float blend) {
        vertex.setFloat2("v2Sizes", 1.0f, 1.0f);
        pixel.setFloat("fBlend", blend);
        pixel.setFloat3("v3ClearColor", 1.0f, 0.96f, 0.98f);
        vertex.bind();
        pixel.bind();
        quad.bind();
        quad.draw();
    }
};

void threeTargetDraw(benchmark::State& state) {
    if (!haveDevice(state)) return;
    DrawSetup setup(bench().device, 1280, 720);
    if (!setup.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    float blend = 0.0f;
    for (auto _ : state) {
        // The blend changes on each iteration, 0.001, 0.002 and so on, so no two successive draws
        // carry the same constants.
        setup.draw(blend += 0.001f);
        bench().device.gpu()->finish();
    }
}
BENCHMARK(threeTargetDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: through the driver on a 1 x 1 target; arg 1: the layer alone (no draw call).
void drawCpuCost(benchmark::State& state) {
    if (!haveDevice(state)) return;
    // Both choices end at the same real device; the driverless one drops just the draw itself,
    // while state calls still pass through. The gap between the two results is therefore roughly
    // the cost of the draw call.
    GraphicsDevice& device = state.range(0) == 0 ? bench().device : bench().driverless;
    DrawSetup setup(device, 1, 1);
    if (!setup.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        setup.draw(0.5f);
        // The mask is zero on every 256th iteration: 256, 512 and so on. Pausing has a cost of its
        // own, which is why it is not done each time.
        if ((++n & 255) == 0) {  // keep the command queue short, outside the timing
            state.PauseTiming();
            // Waits on the real device in both cases, since the driverless one has no queue of its
            // own.
            bench().device.gpu()->finish();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(drawCpuCost)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg 0: through the driver, one thread; arg 1: the layer alone (no dispatch call).
void dispatchCpuCost(benchmark::State& state) {
    if (!haveDevice(state)) return;
    GraphicsDevice& device = state.range(0) == 0 ? bench().device : bench().driverless;
    ComputePass pass(device);
    RenderTarget input(device), output(device);
    // The input is only sampled, so it needs no unordered access flag; the output is written by
    // the shader and does. One output texel keeps the shading close to nothing.
    if (!pass.compile(tinyProgram, ZeroTerminated, "main") || !input.create(32, 16, FormatRgba32Float, 0, nullptr) ||
        !output.create(1, 1, FormatRgba32Float, TextureUnorderedAccess, nullptr)) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        pass.setFloat("fBlurWidth", 0.01f);
        pass.setTexture("gInputBuffer", &input);
        pass.setOutput("gOutputBuffer", &output);
        pass.dispatch();
        pass.setOutput("gOutputBuffer", nullptr);
        pass.setTexture("gInputBuffer", nullptr);
        if ((++n & 255) == 0) {
            state.PauseTiming();
            // For the driverless device this call is handed on to the real one.
            device.gpu()->finish();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(dispatchCpuCost)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Times two lookups together, one that finds its constant and one for a name the program does not
// declare, so the figure is their sum. Nothing is drawn, so the loop needs no wait for the GPU.
void setterByName(benchmark::State& state) {
    if (!haveDevice(state)) return;
    DrawSetup setup(bench().device, 1, 1);
    for (auto _ : state) {
        setup.pixel.setFloat3("v3ClearColor", 1.0f, 0.96f, 0.98f);
        setup.pixel.setFloat("fNotThere", 1.0f);
    }
}
BENCHMARK(setterByName)->Unit(benchmark::kNanosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
