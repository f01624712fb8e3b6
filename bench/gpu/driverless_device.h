#pragma once
// A device that forwards everything to a real one except the draws and dispatches, so a
// benchmark can time the layer's own work (name lookups, shadow copies, state calls)
// without the rasteriser's.
#include "platform/graphics/gpu_device.h"

namespace vexa::bench {

class DriverlessDevice final : public platform::GpuDevice {
public:
    explicit DriverlessDevice(platform::GpuDevice& real) : real_(real) {}
    using H = platform::TextureHandle;

    platform::TextureHandle createTexture2D(const platform::TextureDesc& d, const platform::SubresourceData* i) override { return real_.createTexture2D(d, i); }
    platform::ShaderResourceViewHandle createShaderResourceView(H t, const platform::ShaderResourceViewDesc& d) override { return real_.createShaderResourceView(t, d); }
    platform::RenderTargetViewHandle createRenderTargetView(H t, const platform::TargetViewDesc& d) override { return real_.createRenderTargetView(t, d); }
    platform::UnorderedAccessViewHandle createUnorderedAccessView(H t, const platform::TargetViewDesc& d) override { return real_.createUnorderedAccessView(t, d); }
    platform::DepthStencilViewHandle createDepthStencilView(H t, const platform::TargetViewDesc& d) override { return real_.createDepthStencilView(t, d); }
    platform::BufferHandle createBuffer(const platform::BufferDesc& d, const void* i) override { return real_.createBuffer(d, i); }
    platform::ShaderHandle compileShader(const platform::ShaderSource& s, platform::ShaderReflection& r, std::string* m) override { return real_.compileShader(s, r, m); }
    platform::InputLayoutHandle createInputLayout(const platform::InputElementDesc* e, std::uint32_t c, platform::ShaderHandle v) override { return real_.createInputLayout(e, c, v); }
    platform::SamplerHandle createSampler(const platform::SamplerDesc& d) override { return real_.createSampler(d); }
    platform::RasterizerStateHandle createRasterizerState(const platform::RasterizerDesc& d) override { return real_.createRasterizerState(d); }
    platform::BlendStateHandle createBlendState(const platform::BlendDesc& d) override { return real_.createBlendState(d); }

    void release(platform::TextureHandle h) override { real_.release(h); }
    void release(platform::ShaderResourceViewHandle h) override { real_.release(h); }
    void release(platform::RenderTargetViewHandle h) override { real_.release(h); }
    void release(platform::UnorderedAccessViewHandle h) override { real_.release(h); }
    void release(platform::DepthStencilViewHandle h) override { real_.release(h); }
    void release(platform::BufferHandle h) override { real_.release(h); }
    void release(platform::InputLayoutHandle h) override { real_.release(h); }
    void release(platform::ShaderHandle h) override { real_.release(h); }
    void release(platform::SamplerHandle h) override { real_.release(h); }
    void release(platform::RasterizerStateHandle h) override { real_.release(h); }
    void release(platform::BlendStateHandle h) override { real_.release(h); }

    void setViewport(const platform::Viewport& v) override { real_.setViewport(v); }
    void setRenderTargets(std::uint32_t c, const platform::RenderTargetViewHandle* v, platform::DepthStencilViewHandle d) override { real_.setRenderTargets(c, v, d); }
    void setRasterizerState(platform::RasterizerStateHandle s) override { real_.setRasterizerState(s); }
    void setBlendState(platform::BlendStateHandle s) override { real_.setBlendState(s); }
    void setInputLayout(platform::InputLayoutHandle l) override { real_.setInputLayout(l); }
    void setVertexBuffer(platform::BufferHandle b, std::uint32_t s, std::uint32_t o) override { real_.setVertexBuffer(b, s, o); }
    void setIndexBuffer(platform::BufferHandle b, platform::Format f, std::uint32_t o) override { real_.setIndexBuffer(b, f, o); }
    void setPrimitiveTopology(platform::PrimitiveTopology t) override { real_.setPrimitiveTopology(t); }
    void setShader(platform::ShaderStage st, platform::ShaderHandle s) override { real_.setShader(st, s); }
    void setConstantBuffer(platform::ShaderStage st, std::uint32_t s, platform::BufferHandle b) override { real_.setConstantBuffer(st, s, b); }
    void setShaderResource(platform::ShaderStage st, std::uint32_t s, platform::ShaderResourceViewHandle v) override { real_.setShaderResource(st, s, v); }
    void setSampler(platform::ShaderStage st, std::uint32_t s, platform::SamplerHandle h) override { real_.setSampler(st, s, h); }
    void setUnorderedAccessView(std::uint32_t s, platform::UnorderedAccessViewHandle v) override { real_.setUnorderedAccessView(s, v); }
    void clearRenderTarget(platform::RenderTargetViewHandle v, const float c[4]) override { real_.clearRenderTarget(v, c); }
    void clearDepthStencil(platform::DepthStencilViewHandle v, std::uint32_t f, float d, std::uint8_t s) override { real_.clearDepthStencil(v, f, d, s); }
    void clearUnorderedAccessFloat(platform::UnorderedAccessViewHandle v, const float c[4]) override { real_.clearUnorderedAccessFloat(v, c); }

    void draw(std::uint32_t, std::uint32_t) override {}
    void drawIndexed(std::uint32_t, std::uint32_t, std::int32_t) override {}
    void dispatch(std::uint32_t, std::uint32_t, std::uint32_t) override {}

    void generateMips(platform::ShaderResourceViewHandle v) override { real_.generateMips(v); }
    platform::MappedSubresource mapWriteDiscard(platform::BufferHandle b) override { return real_.mapWriteDiscard(b); }
    void unmap(platform::BufferHandle b) override { real_.unmap(b); }
    platform::MappedSubresource mapWriteDiscard(platform::TextureHandle t) override { return real_.mapWriteDiscard(t); }
    void unmap(platform::TextureHandle t) override { real_.unmap(t); }
    bool readTexture(platform::TextureHandle t, std::uint32_t l, void* o, std::size_t b) override { return real_.readTexture(t, l, o, b); }
    void finish() override { real_.finish(); }
    platform::TextureHandle backBuffer() const override { return real_.backBuffer(); }
    platform::RenderTargetViewHandle backBufferView() const override { return real_.backBufferView(); }
    std::uint32_t width() const override { return real_.width(); }
    std::uint32_t height() const override { return real_.height(); }
    void present(std::uint32_t s) override { real_.present(s); }
    void pumpMessage() override { real_.pumpMessage(); }
    bool quitRequested() const override { return real_.quitRequested(); }
    void setShaderLogging(bool on) override { real_.setShaderLogging(on); }

private:
    platform::GpuDevice& real_;
};

}  // namespace vexa::bench
