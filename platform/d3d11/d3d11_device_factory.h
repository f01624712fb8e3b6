#pragma once
// The Direct3D 11 devices of the Windows build. createHeadlessDevice and createWindowDevice
// of device_factory.h are these, with the display-mode match off.
#include <memory>
#include <string>

#include "platform/graphics/device_factory.h"

namespace vexa::platform::d3d11 {

// Creates the window, then the hardware device and a two-buffer flip-discard swap chain of
// R8G8B8A8 at the window's size on it (windowed unless the style is Fullscreen). With
// `matchDisplayMode`, the swap chain takes the first display mode of output 0 with that
// size (refresh rate, scanline order, scaling) when there is one. Null with `error` set
// when the window or the device cannot be made.
std::unique_ptr<GpuDevice> createWindowDevice(const WindowDesc& desc, bool matchDisplayMode, std::string& error);

}  // namespace vexa::platform::d3d11
