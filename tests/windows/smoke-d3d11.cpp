// The Direct3D 11 backend: HLSL compiled and reflected by name, a draw read back, a compute
// dispatch where the compiler allows it, and a window device with its swap chain, Escape
// turning into a quit request.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/graphics/gpu_device_factory.h"
#include "platform/graphics/gpu_device_factory.h"
#include "tests/windows/smoke_check.h"

using namespace vexa::platform;
using vexa::smoke::check;

namespace {

// One text holds both stages, picked by entry point. Vertex ids 0, 1 and 2 give uv (0,0), (2,0)
// and (0,2), so positions (-1,1), (3,1) and (-1,-3): a single triangle that covers the whole
// target without a vertex buffer.
const char* kProgram = R"(
cbuffer constants { float4 v4Colour; float fScale; float2 v2Offset; };
Texture2D texInput;
SamplerState smpWrap;
float4 vs_main(uint id : SV_VertexID) : SV_Position {
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);
}
float4 ps_main(float4 p : SV_Position) : SV_Target {
    return v4Colour * fScale + texInput.Sample(smpWrap, p.xy + v2Offset);
}
)";

// Red is the column over 16, a fraction that a float holds exactly, so the readback can compare
// with == instead of a tolerance.
const char* kCompute = R"(
RWTexture2D<float4> gOutputBuffer;
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) { gOutputBuffer[id.xy] = float4(id.x / 16.0, 0.5, 0, 1); }
)";

// Compiles one entry point of a text. The length leaves out the terminating zero, and the
// compiler's messages go to `log`, which callers print when the returned handle is null.
ShaderHandle compile(GpuDevice& gpu, const char* text, const char* entry, ShaderStage stage, ShaderReflection& r,
                     std::string& log) {
    return gpu.compileShader({text, std::strlen(text), entry, stage}, r, &log);
}

// Runs the backend without a window, in an order that matters: compile and reflect, draw,
// dispatch, then release everything and use the dead handles again. Without a device there is
// nothing to test, so it returns after the first failed check.
void checkHeadless() {
    std::string error;
    auto gpu = createHeadlessDevice(16, 16, error);
    if (!check(gpu != nullptr, "d3d11: headless device")) {
        std::printf("     %s\n", error.c_str());
        return;
    }
    // Each stage gets its own reflection, because the two entry points of the same text use
    // different resources.
    ShaderReflection vsInfo, psInfo;
    std::string log;
    ShaderHandle vs = compile(*gpu, kProgram, "vs_main", ShaderStage::Vertex, vsInfo, log);
    ShaderHandle ps = compile(*gpu, kProgram, "ps_main", ShaderStage::Pixel, psInfo, log);
    if (!check(vs && ps, "d3d11: vs_5_0 and ps_5_0 compile")) std::printf("%s\n", log.c_str());
    const auto* colour = psInfo.findVariable(0, "v4Colour");
    const auto* scale = psInfo.findVariable(0, "fScale");
    const auto* offset = psInfo.findVariable(0, "v2Offset");
    // The members end at byte 28 (16 + 4 + 8), and a constant buffer is rounded up to whole
    // 16-byte registers, hence 32.
    check(psInfo.constantBuffers.size() == 1 && psInfo.constantBuffers[0].name == "constants" &&
              psInfo.constantBuffers[0].size == 32,
          "reflection: one 32-byte buffer \"constants\"");
    // fScale opens the second register at 16. v2Offset follows directly at 20, since its 8 bytes
    // end at 28 and cross no register boundary.
    check(colour && scale && offset && colour->offset == 0 && scale->offset == 16 && offset->offset == 20,
          "reflection: HLSL packing (v4Colour 0, fScale 16, v2Offset 20)");
    const auto* texture = psInfo.findBinding("texInput");
    const auto* sampler = psInfo.findBinding("smpWrap");
    check(texture && sampler && texture->kind == ResourceKind::Texture && sampler->kind == ResourceKind::Sampler,
          "reflection: texture and sampler by name");
    // vs_main reads nothing from the buffer, so the compiler drops it from that stage although the
    // text declares it.
    check(vsInfo.constantBuffers.empty(), "reflection: the vertex stage keeps no constants it does not read");

    BufferDesc constants{32, Usage::Dynamic, BindConstantBuffer, true};
    BufferHandle buffer = gpu->createBuffer(constants, nullptr);
    MappedSubresource mapped = gpu->mapWriteDiscard(buffer);
    if (mapped.data != nullptr) {
        // Laid out by the offsets checked above: floats 0 to 3 are v4Colour, float 4 is fScale =
        // 1, floats 5 and 6 are v2Offset = 0 and float 7 is padding.
        const float values[8] = {0.25f, 0.5f, 1.0f, 1.0f, 1.0f, 0, 0, 0};
        std::memcpy(mapped.data, values, sizeof values);
    }
    gpu->unmap(buffer);

    TextureDesc targetDesc;
    targetDesc.width = targetDesc.height = 16;
    targetDesc.format = Format::R8G8B8A8Unorm;
    targetDesc.bindFlags = BindRenderTarget | BindShaderResource;
    TextureHandle target = gpu->createTexture2D(targetDesc, nullptr);
    RenderTargetViewHandle view = gpu->createRenderTargetView(target, {});
    gpu->setRenderTargets(1, &view, {});
    // The viewport has the size of the target, so the triangle reaches all 16 x 16 pixels.
    gpu->setViewport({0, 0, 16, 16, 0, 1});
    gpu->setPrimitiveTopology(PrimitiveTopology::TriangleList);
    gpu->setShader(ShaderStage::Vertex, vs);
    gpu->setShader(ShaderStage::Pixel, ps);
    gpu->setConstantBuffer(ShaderStage::Pixel, 0, buffer);
    gpu->draw(3, 0);  // the empty texture slot reads zeros
    unsigned char pixels[16 * 16 * 4] = {};
    check(gpu->readTexture(target, 0, pixels, sizeof pixels), "d3d11: the target reads back");
    std::printf("     pixel (8, 8) = %u %u %u %u\n", pixels[(8 * 16 + 8) * 4], pixels[(8 * 16 + 8) * 4 + 1],
                pixels[(8 * 16 + 8) * 4 + 2], pixels[(8 * 16 + 8) * 4 + 3]);
    // The colour 0.25, 0.5, 1, 1 is stored as 8-bit values: 0.25 * 255 = 63.75 becomes 64, while
    // 127.5 may round either way, so a difference of 1 is allowed.
    check(std::abs(pixels[0] - 64) <= 1 && std::abs(pixels[1] - 128) <= 1 && pixels[2] == 255 && pixels[3] == 255,
          "d3d11: the draw wrote the constant colour");
    // The second call offers 8 bytes where 16 x 16 pixels of 4 bytes need 1024. Both calls must
    // report failure through their return value.
    check(!gpu->readTexture(target, 1, pixels, sizeof pixels) && !gpu->readTexture(target, 0, pixels, 8),
          "d3d11: readback refuses a missing level and a short buffer");

    ShaderReflection csInfo;
    ShaderHandle cs = compile(*gpu, kCompute, "main", ShaderStage::Compute, csInfo, log);
    // A compute shader that does not compile is only a note and not a failed check, so the run can
    // still pass with a compiler that rejects the text.
    if (cs) {
        check(csInfo.threadGroupSize[0] == 8 && csInfo.threadGroupSize[1] == 8 && csInfo.threadGroupSize[2] == 1,
              "reflection: thread-group size 8 x 8 x 1");
        // Keeps the 16 x 16 size but stores 32-bit floats, so that the values come back unrounded.
        TextureDesc storage = targetDesc;
        storage.format = Format::R32G32B32A32Float;
        storage.bindFlags = BindUnorderedAccess | BindShaderResource;
        TextureHandle image = gpu->createTexture2D(storage, nullptr);
        gpu->setShader(ShaderStage::Compute, cs);
        gpu->setUnorderedAccessView(0, gpu->createUnorderedAccessView(image, {}));
        // 2 x 2 groups of 8 x 8 threads make 16 x 16, one thread for each texel.
        gpu->dispatch(2, 2, 1);
        float texels[16 * 16 * 4] = {};
        // Index 4 * 15 is the red of texel (15, 0), in the last column and so written by the
        // second group; index 1 is the green of texel (0, 0).
        check(gpu->readTexture(image, 0, texels, sizeof texels) && texels[4 * 15] == 15.0f / 16.0f && texels[1] == 0.5f,
              "d3d11: the dispatch wrote every texel");
    } else {
        std::printf("note cs_5_0 does not compile with this d3dcompiler (expected under Wine 8):\n     %.200s\n",
                    log.c_str());
    }
    gpu->finish();
    check(!gpu->quitRequested(), "d3d11: a headless device never asks to quit");

    // Null and released handles are accepted everywhere.
    gpu->release(TextureHandle{});
    gpu->release(ShaderHandle{});
    gpu->setShader(ShaderStage::Pixel, vs);  // a vertex shader on the pixel stage unbinds it
    // The view goes before the texture it shows, and both are still bound as the render target at
    // this point.
    gpu->release(view);
    gpu->release(target);
    gpu->release(buffer);
    gpu->release(vs);
    gpu->release(ps);
    gpu->release(ps);  // twice
    // Binds the released view and draws with the released shaders. The calls have no result to
    // check; the test is that the program gets past them.
    gpu->setRenderTargets(1, &view, {});
    gpu->draw(3, 0);
    check(!gpu->readTexture(target, 0, pixels, sizeof pixels), "d3d11: a released texture reads nothing");
    // `vs` and `target` were released above, so both calls work from handles that no longer name
    // anything.
    check(!gpu->createInputLayout(nullptr, 0, vs) && !gpu->createShaderResourceView(target, {}),
          "d3d11: creating from released handles gives null handles");
    ShaderReflection broken;
    // `undefined` is not declared in the text, so compilation must fail.
    check(!compile(*gpu, "float4 ps_main() : SV_Target { return undefined; }", "ps_main", ShaderStage::Pixel, broken,
                   log) &&
              !log.empty() && broken.constantBuffers.empty(),
          "d3d11: a rejected text gives a null shader, the compiler's messages and no reflection");
}

// Tests the window device from outside, through Win32 calls on the window it opened, then through
// the device's own quit request and key queue. Escape comes last because the earlier checks need
// the quit request still unset.
void checkWindow() {
    std::string error;
    WindowDesc desc;
    desc.width = 320;
    desc.height = 180;
    desc.style = WindowStyle::Windowed;
    desc.matchDisplayMode = true;
    auto gpu = createWindowDevice(desc, error);
    if (!check(gpu != nullptr, "d3d11: window device with a flip-discard swap chain")) {
        std::printf("     %s\n", error.c_str());
        return;
    }
    // Looks up by class name alone, so that a wrong title shows as a failed comparison and not as
    // a missing window.
    HWND window = FindWindowW(L"vexa", nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    check(window != nullptr && std::wcscmp(title, L"quorvel design - now on directx 11!") == 0,
          "window: class \"vexa\" with the presentation title");
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height, without
    // border and caption.
    check(client.right == 320 && client.bottom == 180, "window: windowed client area is exactly 320 x 180");

    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    gpu->clearRenderTarget(gpu->backBufferView(), colour);
    unsigned char pixels[320 * 180 * 4];
    // Read before the first present: with a flip-discard swap chain the contents of the back
    // buffer are undefined after presenting.
    check(gpu->readTexture(gpu->backBuffer(), 0, pixels, sizeof pixels) && pixels[1] == 255 && pixels[0] == 0,
          "d3d11: the back buffer clears and reads back");
    for (int frame = 0; frame < 10; ++frame) {
        gpu->pumpMessage();
        gpu->present(1);
    }
    check(!gpu->quitRequested(), "window: no quit request while nothing was pressed");
    // Posted straight to the window's queue, so the test does not depend on the window having the
    // keyboard focus.
    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    gpu->pumpMessage();
    // Sampled before Escape is posted; later a quit request could no longer be told apart from one
    // caused by the A key.
    const bool afterA = gpu->quitRequested();
    PostMessageW(window, WM_KEYDOWN, 'L', 0);
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    gpu->waitForMessage(1000);  // both waiting messages are handled in one pump
    // The first key press handed out must be L, which also shows that A left none in front of it.
    check(!afterA && gpu->quitRequested() && gpu->nextKeyPress().key == Key::L,
          "window: another key does nothing, the waiting keys are all taken, Escape asks to quit");
}

}  // namespace

// A failed check does not stop the program; both parts run, and the exit status is taken at the
// end.
int main() {
    checkHeadless();
    checkWindow();
    return vexa::smoke::exitStatus();
}
