// The Direct3D 11 backend behind the device factory. A window device is the window, then
// the hardware device and a two-buffer flip-discard swap chain of R8G8B8A8 at the window's
// size on it (windowed unless the style is Fullscreen); with `matchDisplayMode` the swap
// chain takes the first display mode of output 0 with that size (refresh rate, scanline
// order, scaling) when there is one.
#include "platform/graphics/gpu_device_factory.h"

#include <cstdio>
#include <vector>

#include "platform/d3d11/d3d11_device.h"

namespace vexa::platform {

namespace {

std::string failure(const char* call, HRESULT result) {
    char line[96];
    std::snprintf(line, sizeof line, "%s failed (0x%08lx)", call, static_cast<unsigned long>(result));
    return line;
}

// The first mode of adapter 0, output 0 in R8G8B8A8 with this size; false when a part is
// missing or no mode has the size.
bool findDisplayMode(std::uint32_t width, std::uint32_t height, DXGI_MODE_DESC& found) {
    IDXGIFactory1* factory = nullptr;
    if (FAILED(CreateDXGIFactory1(IID_IDXGIFactory1, reinterpret_cast<void**>(&factory)))) return false;
    bool ok = false;
    IDXGIAdapter1* adapter = nullptr;
    IDXGIOutput* output = nullptr;
    if (SUCCEEDED(factory->EnumAdapters1(0, &adapter)) && SUCCEEDED(adapter->EnumOutputs(0, &output))) {
        const UINT flags = DXGI_ENUM_MODES_INTERLACED | DXGI_ENUM_MODES_SCALING;
        UINT count = 0;
        if (SUCCEEDED(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, flags, &count, nullptr)) && count > 0) {
            std::vector<DXGI_MODE_DESC> modes(count);
            if (SUCCEEDED(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, flags, &count, modes.data())))
                for (UINT i = 0; i < count && !ok; ++i)
                    if (modes[i].Width == width && modes[i].Height == height) {
                        found = modes[i];
                        ok = true;
                    }
        }
    }
    if (output != nullptr) output->Release();
    if (adapter != nullptr) adapter->Release();
    factory->Release();
    return ok;
}

}  // namespace

std::unique_ptr<GpuDevice> createWindowDevice(const WindowDesc& desc, std::string& error) {
    if (desc.width == 0 || desc.height == 0) {
        error = "the window needs a size";
        return nullptr;
    }
    auto window = std::make_unique<Win32Window>();
    if (!window->create(desc.width, desc.height, desc.style, desc.title, error)) return nullptr;

    DXGI_SWAP_CHAIN_DESC swap{};
    swap.BufferDesc.Width = desc.width;
    swap.BufferDesc.Height = desc.height;
    swap.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    swap.SampleDesc = {1, 0};
    swap.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    swap.BufferCount = 2;
    swap.OutputWindow = static_cast<HWND>(window->handle());
    swap.Windowed = desc.style != WindowStyle::Fullscreen;
    swap.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    swap.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (DXGI_MODE_DESC mode{}; desc.matchDisplayMode && findDisplayMode(desc.width, desc.height, mode))
        swap.BufferDesc = mode;

    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    const HRESULT result = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                         D3D11_SDK_VERSION, &swap, &swapChain, &device, nullptr,
                                                         &context);
    if (FAILED(result)) {
        error = failure("D3D11CreateDeviceAndSwapChain", result);
        return nullptr;
    }
    auto gpu = std::make_unique<d3d11::D3D11Device>(device, context, swapChain, std::move(window), desc.width,
                                                    desc.height);
    if (!gpu->initialise(error)) return nullptr;
    return gpu;
}

std::unique_ptr<GpuDevice> createHeadlessDevice(std::uint32_t width, std::uint32_t height, std::string& error) {
    if (width == 0 || height == 0) {
        error = "the back buffer needs a size";
        return nullptr;
    }
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    const HRESULT result = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                             D3D11_SDK_VERSION, &device, nullptr, &context);
    if (FAILED(result)) {
        error = failure("D3D11CreateDevice", result);
        return nullptr;
    }
    auto gpu = std::make_unique<d3d11::D3D11Device>(device, context, nullptr, nullptr, width, height);
    if (!gpu->initialise(error)) return nullptr;
    return gpu;
}

}  // namespace vexa::platform
