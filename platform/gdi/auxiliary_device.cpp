/*
 * Keeps one Direct3D 9 object and one device in two file-level pointers, with no locking around
 * them. A non-null device means creation succeeded; release resets both pointers, so a later
 * create starts afresh.
 */
#include "platform/gdi/auxiliary_device.h"

#include <d3d9.h>

namespace vexa::platform {

namespace {
IDirect3D9* direct3d = nullptr;
IDirect3DDevice9* device = nullptr;
}  // namespace

bool createAuxiliaryDevice() {
    if (device != nullptr) return true;
    // The Direct3D object is kept when CreateDevice fails, so the next call retries only the
    // device.
    if (direct3d == nullptr) direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d == nullptr) return false;
    D3DPRESENT_PARAMETERS present{};
    present.BackBufferWidth = 4;
    present.BackBufferHeight = 4;
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.Windowed = TRUE;
    present.EnableAutoDepthStencil = FALSE;
    present.FullScreen_RefreshRateInHz = 0;
    present.PresentationInterval = 0;
    if (FAILED(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                                      &device))) {
        device = nullptr;
        return false;
    }
    return true;
}

IDirect3DDevice9* auxiliaryDevice() { return device; }

void releaseAuxiliaryDevice() {
    // The device goes before the object that created it. With both pointers null, a second call
    // does nothing.
    if (device != nullptr) device->Release();
    device = nullptr;
    if (direct3d != nullptr) direct3d->Release();
    direct3d = nullptr;
}

}  // namespace vexa::platform
