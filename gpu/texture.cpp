/*
 * Creates 2D GPU textures, fills, clears and reads them, and releases them along with their views.
 * A create call makes the texture first and then the views its flags ask for, keeping the handles
 * in members that the other methods check before they touch the device. Destruction runs from the
 * derived class to the base: a depth or render-target view goes first, then the texture, then the
 * views still held. When create fails part way, the handles already made stay in the members until
 * the destructors release them.
 */
#include "gpu/texture.h"

#include <cstring>

#include "gpu/graphics_device.h"

namespace vexa {

using platform::Format;

// Each range groups DXGI codes of one texel size: code 2 gives 16, code 16 gives 8 and code 28
// gives 4. The depth codes 44 to 46 fall outside the ranges and give 0, so a row size computed
// from them is 0 too.
std::uint32_t bytesPerTexel(std::uint32_t format) {
    if (format >= 1 && format <= 4) return 16;
    if (format >= 5 && format <= 8) return 12;
    if (format >= 15 && format <= 18) return 8;
    if ((format >= 27 && format <= 32) || format == 39 || (format >= 41 && format <= 43)) return 4;
    return 0;
}

// --- ResourceViews ---

ResourceViews::~ResourceViews() { releaseViews(); }

void ResourceViews::releaseViews() {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr) return;
    if (unorderedAccessView_) gpu->release(unorderedAccessView_);
    if (renderTargetView_) gpu->release(renderTargetView_);
    if (shaderResourceView_) gpu->release(shaderResourceView_);
    // Emptied handles make a second call do nothing, and a handle that a derived destructor has
    // already emptied is skipped above.
    unorderedAccessView_ = {};
    renderTargetView_ = {};
    shaderResourceView_ = {};
}

void ResourceViews::clearUnorderedAccess(float red, float green, float blue, float alpha) {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr || !unorderedAccessView_) return;
    const float values[4] = {red, green, blue, alpha};
    gpu->clearUnorderedAccessFloat(unorderedAccessView_, values);
}

// Plain views have no storage to write into; Texture overrides this with the real copy.
void ResourceViews::upload(const void*) {}

void ResourceViews::clear(float red, float green, float blue, float alpha) {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr || !renderTargetView_) return;
    const float colour[4] = {red, green, blue, alpha};
    gpu->clearRenderTarget(renderTargetView_, colour);
}

void ResourceViews::generateMips() {
    platform::GpuDevice* gpu = device_.gpu();
    // The chain is rebuilt through the shader view, so create must have succeeded with
    // TextureMipChain first.
    if (gpu != nullptr && shaderResourceView_) gpu->generateMips(shaderResourceView_);
}

// --- Texture ---

Texture::~Texture() { releaseTexture(); }

void Texture::releaseTexture() {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu != nullptr && texture_) gpu->release(texture_);
    texture_ = {};
}

bool Texture::create(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t flags,
                     const void* pixels) {
    // Size and format are stored before anything can fail, so the getters report the requested
    // values even after a false return. upload() later computes its row size from them.
    width_ = width;
    height_ = height;
    format_ = format;
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr) return false;

    platform::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = static_cast<Format>(format);
    desc.bindFlags = platform::BindShaderResource;
    if (flags & TextureRenderTarget) desc.bindFlags |= platform::BindRenderTarget;
    if (flags & TextureUnorderedAccess) desc.bindFlags |= platform::BindUnorderedAccess;
    if (flags & TextureDynamic) {
        desc.usage = platform::Usage::Dynamic;
        desc.cpuWrite = true;
    }
    if (flags & TextureMipChain) {
        // 0 levels asks for the full chain down to 1x1, while 2 stops after level 1: a 256x256
        // texture then has 256 and 128. TextureChainToLevel1 without TextureMipChain changes
        // nothing.
        desc.mipLevels = (flags & TextureChainToLevel1) ? 2 : 0;
        desc.generateMips = true;
    }
    // The pitch assumes tightly packed rows: format 28 at width 256 gives 4 * 256 = 1024 bytes. It
    // goes unused when there are no initial pixels.
    platform::SubresourceData initial{pixels, bytesPerTexel(format) * width};
    texture_ = gpu->createTexture2D(desc, pixels != nullptr ? &initial : nullptr);
    if (!texture_) return false;

    platform::ShaderResourceViewDesc view;
    view.format = desc.format;
    // With a full chain the description holds 0, not the real count, so the view asks for all
    // levels instead of repeating the number.
    view.mipLevels = desc.mipLevels == 1 ? 1 : platform::AllMipLevels;
    shaderResourceView_ = gpu->createShaderResourceView(texture_, view);
    if (!shaderResourceView_) return false;
    if (flags & TextureRenderTarget) {
        renderTargetView_ = gpu->createRenderTargetView(texture_, {desc.format, 0});
        if (!renderTargetView_) return false;
    }
    if (flags & TextureUnorderedAccess) {
        unorderedAccessView_ = gpu->createUnorderedAccessView(texture_, {desc.format, 0});
        if (!unorderedAccessView_) return false;
    }
    return true;
}

void Texture::upload(const void* pixels) {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr || !texture_ || pixels == nullptr) return;
    // Write-discard throws away the old contents, so the loop below must write the whole image,
    // not just changed rows.
    platform::MappedSubresource mapped = gpu->mapWriteDiscard(texture_);
    if (mapped.data == nullptr) return;  // not dynamic, or the map failed: nothing to write into
    // Widening before the multiplication keeps the product out of 32-bit arithmetic.
    std::size_t rowBytes = static_cast<std::size_t>(bytesPerTexel(format_)) * width_;
    const auto* source = static_cast<const std::uint8_t*>(pixels);
    auto* target = static_cast<std::uint8_t*>(mapped.data);
    // Rows are copied one at a time because the driver may pad them: 100 texels of 4 bytes fill
    // 400 bytes, yet the mapped pitch can be larger. The source has no padding.
    for (std::uint32_t row = 0; row < height_; ++row)
        std::memcpy(target + static_cast<std::size_t>(row) * mapped.rowPitch, source + row * rowBytes, rowBytes);
    gpu->unmap(texture_);
}

bool Texture::readBack(std::uint32_t mipLevel, void* out, std::size_t bytes) const {
    platform::GpuDevice* gpu = device_.gpu();
    return gpu != nullptr && texture_ && gpu->readTexture(texture_, mipLevel, out, bytes);
}

// --- DepthBuffer ---

DepthBuffer::~DepthBuffer() {
    platform::GpuDevice* gpu = device_.gpu();
    // The view goes before ~Texture releases the texture it was made on.
    if (gpu != nullptr && depthStencilView_) gpu->release(depthStencilView_);
    depthStencilView_ = {};
}

bool DepthBuffer::create(std::uint32_t width, std::uint32_t height, std::uint32_t, std::uint32_t flags, const void*) {
    width_ = width;
    height_ = height;
    format_ = FormatR24G8Typeless;
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr) return false;
    platform::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    // Typeless storage lets two views read the same texels differently: the depth view as D24 with
    // stencil, the shader view as a 24-bit normalized value.
    desc.format = Format::R24G8Typeless;
    desc.bindFlags = platform::BindDepthStencil;
    if (flags & DepthShaderReadable) desc.bindFlags |= platform::BindShaderResource;
    texture_ = gpu->createTexture2D(desc, nullptr);
    if (!texture_) return false;
    depthStencilView_ = gpu->createDepthStencilView(texture_, {Format::D24UnormS8Uint, 0});
    if (!depthStencilView_) return false;
    if (flags & DepthShaderReadable) {
        shaderResourceView_ = gpu->createShaderResourceView(texture_,
                                                            {Format::R24UnormX8Typeless, 0, platform::AllMipLevels});
        if (!shaderResourceView_) return false;
    }
    return true;
}

void DepthBuffer::clearDepth(float depth) {
    platform::GpuDevice* gpu = device_.gpu();
    // No program uses the stencil, but clearing it with the depth lets the driver fill each
    // packed depth-stencil texel whole instead of keeping its stencil byte (half the cost).
    if (gpu != nullptr && depthStencilView_)
        gpu->clearDepthStencil(depthStencilView_, platform::ClearDepth | platform::ClearStencil, depth, 0);
}

// --- RenderTarget ---

RenderTarget::~RenderTarget() {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu != nullptr && renderTargetView_) gpu->release(renderTargetView_);
    // Emptying the handle matters here: ~ResourceViews runs later and would otherwise release the
    // same view again.
    renderTargetView_ = {};
}

bool RenderTarget::create(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t flags,
                          const void*) {
    // The qualified call bypasses virtual dispatch, which would land back in this override. Adding
    // the flag guarantees the render-target view, and the null pointer drops the caller's pixels.
    return Texture::create(width, height, format, flags | TextureRenderTarget, nullptr);
}

}  // namespace vexa
