// The null backend behind the device factory: a window is not made, only its size kept.
#include "platform/graphics/gpu_device_factory.h"
#include "platform/graphics/null_gpu_device.h"

namespace vexa::platform {

std::unique_ptr<GpuDevice> createHeadlessDevice(std::uint32_t width, std::uint32_t height, std::string& error) {
    if (width == 0 || height == 0) {
        error = "the back buffer needs a size";
        return nullptr;
    }
    return std::make_unique<NullGpuDevice>(width, height);
}

std::unique_ptr<GpuDevice> createWindowDevice(const WindowDesc& desc, std::string& error) {
    return createHeadlessDevice(desc.width, desc.height, error);
}

}  // namespace vexa::platform
