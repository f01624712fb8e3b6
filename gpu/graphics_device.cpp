/*
 * Forwards the frame's back-buffer and window operations to the attached backend, testing the
 * device pointer first, so that without one nothing is drawn and reads return false.
 */
#include "gpu/graphics_device.h"

#include "gpu/texture.h"

namespace vexa {

void GraphicsDevice::pumpMessage() {
    if (gpu_) gpu_->pumpMessage();
}

void GraphicsDevice::clearBackBuffer(const float* colour) {
    if (!gpu_) return;
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gpu_->clearRenderTarget(gpu_->backBufferView(), colour != nullptr ? colour : black);
}

void GraphicsDevice::bindBackBuffer(const DepthBuffer* depth) {
    if (!gpu_) return;
    platform::RenderTargetViewHandle view = gpu_->backBufferView();
    gpu_->setRenderTargets(1, &view, depth != nullptr ? depth->depthStencilView() : platform::DepthStencilViewHandle{});
    // Only the size is set here; the 0..1 depth range comes from the defaults of
    // platform::Viewport. The size is read at each call, so it follows the backend's current one.
    platform::Viewport viewport;
    viewport.width = static_cast<float>(gpu_->width());
    viewport.height = static_cast<float>(gpu_->height());
    gpu_->setViewport(viewport);
}

void GraphicsDevice::present() {
    if (gpu_) gpu_->present(1);
}

bool GraphicsDevice::readBackBuffer(void* out, std::size_t bytes) const {
    return gpu_ && gpu_->readTexture(gpu_->backBuffer(), 0, out, bytes);
}

}  // namespace vexa
