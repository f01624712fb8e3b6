#pragma once
// How a program gets a graphics device. The backend behind these is chosen at build time
// (OpenGL 4.5 on Linux); they return null and set `error` to one line when no device
// can be made.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/graphics_device.h"

namespace vexa::platform {

enum class WindowStyle : std::uint32_t { Windowed = 0, Fullscreen = 1, Borderless = 2 };

struct WindowDesc {
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    WindowStyle style = WindowStyle::Windowed;
    const char* title = "";
};

// A device without a window (tests, capture); the back buffer is `width` x `height`.
std::unique_ptr<GpuDevice> createHeadlessDevice(std::uint32_t width, std::uint32_t height, std::string& error);
// A device that presents into a window.
std::unique_ptr<GpuDevice> createWindowDevice(const WindowDesc& desc, std::string& error);

}  // namespace vexa::platform
