#pragma once
// What the setup dialog asks the user and the window and device are made from.
#include <cstdint>

#include "platform/graphics/device_factory.h"

namespace vexa::platform {

struct StartupSettings {
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t windowStyle = static_cast<std::int32_t>(WindowStyle::Fullscreen);  // 0, 1, 2
    // When set, the swap chain takes the refresh rate of the display mode of this size.
    bool matchDisplayMode = false;
    void* instance = nullptr;  // the executable's module handle (HINSTANCE)
};

}  // namespace vexa::platform
