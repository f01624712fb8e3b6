#pragma once
// The device every GPU object reaches the backend through: the graphics-device interface
// (device, immediate context, back buffer, window events) plus the few operations of its
// own that the frame code uses. Without an attached backend every operation does nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/gpu_device_factory.h"
#include "platform/graphics/gpu_device.h"

namespace vexa {

class DepthBuffer;

class GraphicsDevice {
public:
    GraphicsDevice() = default;
    explicit GraphicsDevice(std::unique_ptr<platform::GpuDevice> gpu) : gpu_(std::move(gpu)) {}
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Make the backend device (the one the program was built with: OpenGL on Linux).
    // False, with a one-line reason in `error`, when there is no device. Defined in
    // graphics_device_create.cpp, so only programs that call them need the backend.
    bool create(const platform::WindowDesc& desc, std::string& error);
    bool createHeadless(std::uint32_t width, std::uint32_t height, std::string& error);
    void attach(std::unique_ptr<platform::GpuDevice> gpu) { gpu_ = std::move(gpu); }
    // Takes the backend device back (to wrap it and attach the wrapper).
    std::unique_ptr<platform::GpuDevice> detach() { return std::move(gpu_); }
    void destroy() { gpu_.reset(); }
    platform::GpuDevice* gpu() const { return gpu_.get(); }

    std::uint32_t width() const { return gpu_ ? gpu_->width() : 0; }
    std::uint32_t height() const { return gpu_ ? gpu_->height() : 0; }
    bool quitRequested() const { return gpu_ && gpu_->quitRequested(); }

    // Handles the waiting window events (a quit request is remembered).
    void pumpMessage();
    // Clears the back buffer to `colour` (four floats) or to opaque black.
    void clearBackBuffer(const float* colour = nullptr);
    // The back buffer as the only target, with the depth buffer's view or none, and a
    // full-size viewport with depth 0..1.
    void bindBackBuffer(const DepthBuffer* depth = nullptr);
    void present();
    // Copies the back buffer (R8G8B8A8, rows top first) for tests and capture.
    bool readBackBuffer(void* out, std::size_t bytes) const;

private:
    std::unique_ptr<platform::GpuDevice> gpu_;
};

}  // namespace vexa
