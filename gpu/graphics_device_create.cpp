// Device creation through the backend chosen at build time; kept apart so that programs
// which only attach a device of their own do not need a backend linked in.
#include "gpu/graphics_device.h"

namespace vexa {

bool GraphicsDevice::create(const platform::WindowDesc& desc, std::string& error) {
    gpu_ = platform::createWindowDevice(desc, error);
    return gpu_ != nullptr;
}

bool GraphicsDevice::createHeadless(std::uint32_t width, std::uint32_t height, std::string& error) {
    gpu_ = platform::createHeadlessDevice(width, height, error);
    return gpu_ != nullptr;
}

}  // namespace vexa
