#pragma once
// The texture family: every GPU image is a 2D texture with the views its uses need.
// ComputeTarget is what a compute pass binds as output and sizes its dispatch from.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/graphics_types.h"

namespace vexa {

class GraphicsDevice;

// Flags of Texture::create.
enum TextureFlag : std::uint32_t {
    TextureRenderTarget = 0x02,
    TextureUnorderedAccess = 0x04,
    TextureDynamic = 0x08,
    TextureMipChain = 0x20,
    // With TextureMipChain: the chain stops at level 1, for a texture read only there.
    TextureChainToLevel1 = 0x40,
};
// Flag of DepthBuffer::create.
enum DepthFlag : std::uint32_t { DepthShaderReadable = 0x01 };

// DXGI format codes used by the system.
enum TextureFormat : std::uint32_t {
    FormatRgba32Float = 2,
    FormatRg32Float = 16,
    FormatR32Float = 41,
    FormatRgba8Unorm = 28,
    FormatR24G8Typeless = 44,
    FormatD24UnormS8Uint = 45,
    FormatR24UnormX8Typeless = 46,
};

// Bytes per texel over DXGI format codes; 0 for codes outside the table.
std::uint32_t bytesPerTexel(std::uint32_t format);

class ComputeTarget {
public:
    virtual platform::UnorderedAccessViewHandle unorderedAccessView() const { return {}; }
    virtual std::uint32_t width() const { return 0; }
    virtual std::uint32_t height() const { return 0; }
    virtual std::uint32_t depth() const { return 0; }

protected:
    ~ComputeTarget() = default;
};

class ResourceViews : public ComputeTarget {
public:
    explicit ResourceViews(GraphicsDevice& device) : device_(device) {}
    ResourceViews(const ResourceViews&) = delete;
    ResourceViews& operator=(const ResourceViews&) = delete;
    virtual ~ResourceViews();

    platform::UnorderedAccessViewHandle unorderedAccessView() const override { return unorderedAccessView_; }
    virtual void clearUnorderedAccess(float red, float green, float blue, float alpha);
    virtual void upload(const void* pixels);

    platform::ShaderResourceViewHandle shaderResourceView() const { return shaderResourceView_; }
    platform::RenderTargetViewHandle renderTargetView() const { return renderTargetView_; }
    std::uint32_t format() const { return format_; }
    // Clears the render-target view, if there is one.
    void clear(float red, float green, float blue, float alpha);
    // Rebuilds the mip chain below level 0 (textures made with TextureMipChain).
    void generateMips();

protected:
    void releaseViews();

    GraphicsDevice& device_;
    std::uint32_t format_ = 0;
    platform::ShaderResourceViewHandle shaderResourceView_;
    platform::RenderTargetViewHandle renderTargetView_;
    platform::UnorderedAccessViewHandle unorderedAccessView_;
};

class Texture : public ResourceViews {
public:
    using ResourceViews::ResourceViews;
    ~Texture() override;

    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::uint32_t depth() const override { return 1; }
    void upload(const void* pixels) override;
    virtual bool create(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t flags,
                        const void* pixels);

    platform::TextureHandle texture() const { return texture_; }
    // Copies one mip level to `out` (rows top first, tightly packed); for tests and
    // capture. False when the texture is empty or `bytes` is too small.
    bool readBack(std::uint32_t mipLevel, void* out, std::size_t bytes) const;

protected:
    void releaseTexture();

    platform::TextureHandle texture_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

class DepthBuffer : public Texture {
public:
    using Texture::Texture;
    ~DepthBuffer() override;

    // The format and pixels are ignored; only DepthShaderReadable of `flags` is read.
    bool create(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t flags,
                const void* pixels) override;
    platform::DepthStencilViewHandle depthStencilView() const { return depthStencilView_; }
    void clearDepth(float depth);

private:
    platform::DepthStencilViewHandle depthStencilView_;
};

class RenderTarget : public Texture {
public:
    using Texture::Texture;
    ~RenderTarget() override;

    // Always makes a render-target view; never takes initial pixels.
    bool create(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t flags,
                const void* pixels) override;
};

}  // namespace vexa
