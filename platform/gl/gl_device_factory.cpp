// The OpenGL backend behind the device factory.
#include "platform/gl/gl_device.h"
#include "platform/graphics/gpu_device_factory.h"

namespace vexa::platform {

// The size test comes before any GL work, so a refused call creates nothing. The device takes
// ownership of the context before initialise runs; when that fails, leaving the function destroys
// the device, so a caller sees either a ready device or null.
std::unique_ptr<GpuDevice> createHeadlessDevice(std::uint32_t width, std::uint32_t height, std::string& error) {
    if (width == 0 || height == 0) {
        error = "the back buffer needs a size";
        return nullptr;
    }
    std::unique_ptr<gl::GlContext> context = gl::createEglSurfacelessContext(error);
    if (context == nullptr) return nullptr;
    auto device = std::make_unique<gl::GlDevice>(std::move(context), width, height);
    if (!device->initialise(error)) return nullptr;
    return device;
}

// Goes through the same steps as createHeadlessDevice, with an SDL window supplying the context.
// The back buffer gets the size in desc, not one read back from the created window.
std::unique_ptr<GpuDevice> createWindowDevice(const WindowDesc& desc, std::string& error) {
    if (desc.width == 0 || desc.height == 0) {
        error = "the window needs a size";
        return nullptr;
    }
    std::unique_ptr<gl::GlContext> context = gl::createSdlWindowContext(desc.width, desc.height,
                                                                        static_cast<std::uint32_t>(desc.style),
                                                                        desc.title, error);
    if (context == nullptr) return nullptr;
    auto device = std::make_unique<gl::GlDevice>(std::move(context), desc.width, desc.height);
    if (!device->initialise(error)) return nullptr;
    return device;
}

}  // namespace vexa::platform
