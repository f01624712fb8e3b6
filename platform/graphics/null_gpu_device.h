#pragma once
// The graphics-device interface doing nothing: resources are handed out as fresh handle
// values and nothing else happens (nothing compiles, nothing is drawn, a readback fails). Made
// over another device it hands every call to that one instead. It is the base of every device
// that is not a backend: a derived device overrides only the calls it changes (the draw
// recorder records the draws, the benchmark's device over a real one drops them, the null
// backend is this class alone).
#include "platform/graphics/gpu_device.h"

namespace vexa::platform {

class NullGpuDevice : public GpuDevice {
public:
    // A device of its own, with a back buffer of `width` x `height` that holds nothing.
    explicit NullGpuDevice(std::uint32_t width = 0, std::uint32_t height = 0) : width_(width), height_(height) {}
    // Every call goes to `inner`, which must outlive this device.
    explicit NullGpuDevice(GpuDevice& inner) : inner_(&inner) {}

    TextureHandle createTexture2D(const TextureDesc& desc, const SubresourceData* initial) override;
    ShaderResourceViewHandle createShaderResourceView(TextureHandle texture,
                                                      const ShaderResourceViewDesc& desc) override;
    RenderTargetViewHandle createRenderTargetView(TextureHandle texture, const TargetViewDesc& desc) override;
    UnorderedAccessViewHandle createUnorderedAccessView(TextureHandle texture, const TargetViewDesc& desc) override;
    DepthStencilViewHandle createDepthStencilView(TextureHandle texture, const TargetViewDesc& desc) override;
    BufferHandle createBuffer(const BufferDesc& desc, const void* initial) override;
    // On its own: a null handle, and `messages` says that nothing compiles here.
    ShaderHandle compileShader(const ShaderSource& source, ShaderReflection& reflection,
                               std::string* messages) override;
    InputLayoutHandle createInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                        ShaderHandle vertexShader) override;
    SamplerHandle createSampler(const SamplerDesc& desc) override;
    RasterizerStateHandle createRasterizerState(const RasterizerDesc& desc) override;
    BlendStateHandle createBlendState(const BlendDesc& desc) override;

    void release(TextureHandle handle) override;
    void release(ShaderResourceViewHandle handle) override;
    void release(RenderTargetViewHandle handle) override;
    void release(UnorderedAccessViewHandle handle) override;
    void release(DepthStencilViewHandle handle) override;
    void release(BufferHandle handle) override;
    void release(InputLayoutHandle handle) override;
    void release(ShaderHandle handle) override;
    void release(SamplerHandle handle) override;
    void release(RasterizerStateHandle handle) override;
    void release(BlendStateHandle handle) override;

    void setViewport(const Viewport& viewport) override;
    void setRenderTargets(std::uint32_t count, const RenderTargetViewHandle* views,
                          DepthStencilViewHandle depth) override;
    void setRasterizerState(RasterizerStateHandle state) override;
    void setBlendState(BlendStateHandle state) override;
    void setInputLayout(InputLayoutHandle layout) override;
    void setVertexBuffer(BufferHandle buffer, std::uint32_t stride, std::uint32_t offset) override;
    void setIndexBuffer(BufferHandle buffer, Format format, std::uint32_t offset) override;
    void setPrimitiveTopology(PrimitiveTopology topology) override;
    void setShader(ShaderStage stage, ShaderHandle shader) override;
    void setConstantBuffer(ShaderStage stage, std::uint32_t slot, BufferHandle buffer) override;
    void setShaderResource(ShaderStage stage, std::uint32_t slot, ShaderResourceViewHandle view) override;
    void setSampler(ShaderStage stage, std::uint32_t slot, SamplerHandle sampler) override;
    void setUnorderedAccessView(std::uint32_t slot, UnorderedAccessViewHandle view) override;
    void clearRenderTarget(RenderTargetViewHandle view, const float colour[4]) override;
    void clearDepthStencil(DepthStencilViewHandle view, std::uint32_t clearFlags, float depth,
                           std::uint8_t stencil) override;
    void clearUnorderedAccessFloat(UnorderedAccessViewHandle view, const float values[4]) override;

    void draw(std::uint32_t vertexCount, std::uint32_t firstVertex) override;
    void drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) override;
    void dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ) override;
    void generateMips(ShaderResourceViewHandle view) override;

    MappedSubresource mapWriteDiscard(BufferHandle buffer) override;
    void unmap(BufferHandle buffer) override;
    MappedSubresource mapWriteDiscard(TextureHandle texture) override;
    void unmap(TextureHandle texture) override;
    bool readTexture(TextureHandle texture, std::uint32_t mipLevel, void* out, std::size_t outBytes) override;
    void finish() override;

    TextureHandle backBuffer() const override;
    RenderTargetViewHandle backBufferView() const override;
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    void present(std::uint32_t syncInterval) override;
    void pumpMessage() override;
    bool quitRequested() const override;
    void waitForMessage(std::uint32_t timeoutMs) override;
    bool takeRepaintRequest() override;
    KeyPress nextKeyPress() override;
    std::string rendererName() const override;
    std::uint32_t refreshRate() const override;
    void setShaderLogging(bool on) override;

protected:
    // The handle value the next created object gets (1, 2, ...).
    std::uint32_t nextHandle() { return ++handles_; }
    GpuDevice* inner() const { return inner_; }

private:
    GpuDevice* inner_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t handles_ = 0;
};

}  // namespace vexa::platform
