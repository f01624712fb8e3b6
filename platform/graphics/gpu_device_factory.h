#pragma once
// How a program gets a graphics device. The backend behind these is chosen at build time
// (OpenGL 4.5 on Linux); they return null and set `error` to one line when no device
// can be made.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/gpu_device.h"

namespace vexa::platform {

enum class WindowStyle : std::uint32_t { Windowed = 0, Fullscreen = 1, Borderless = 2 };

struct WindowDesc {
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    WindowStyle style = WindowStyle::Windowed;
    const char* title = "";
    // The swap chain takes the display mode of this size (refresh rate, scanline order,
    // scaling) when the display lists one; a backend without display modes ignores it.
    bool matchDisplayMode = false;
};

// What the setup step asks the user (or the command line says) and the window is made from.
struct StartupSettings {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    WindowStyle windowStyle = WindowStyle::Fullscreen;
    bool matchDisplayMode = false;  // never set by the start-up; read by the device

    WindowDesc windowDesc(const char* title) const {
        WindowDesc desc;
        desc.width = static_cast<std::uint32_t>(width > 0 ? width : 0);
        desc.height = static_cast<std::uint32_t>(height > 0 ? height : 0);
        desc.style = windowStyle;
        desc.title = title;
        desc.matchDisplayMode = matchDisplayMode;
        return desc;
    }
};

// A device without a window (tests, capture); the back buffer is `width` x `height`.
std::unique_ptr<GpuDevice> createHeadlessDevice(std::uint32_t width, std::uint32_t height, std::string& error);
// A device that presents into a window.
std::unique_ptr<GpuDevice> createWindowDevice(const WindowDesc& desc, std::string& error);

}  // namespace vexa::platform
