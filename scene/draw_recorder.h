#pragma once
// A graphics backend that draws nothing and records the draw stream: which vertex data each
// draw used and how many indices or vertices it submitted. Tools count and export scenes
// with it, and tests check what a tree draws, without a GPU.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/gpu_device.h"

namespace vexa {

class DrawRecorder : public platform::GpuDevice {
public:
    struct Draw {
        const void* vertexData;   // the initial data of the bound vertex buffer
        std::uint32_t indexCount;  // 0 for an unindexed draw
        std::uint32_t vertexCount;
    };
    std::vector<Draw> draws;
    // Called after each recorded draw, for callers that pair draws with effect state.
    std::function<void(const Draw&)> onDraw;

    platform::TextureHandle createTexture2D(const platform::TextureDesc&, const platform::SubresourceData*) override;
    platform::ShaderResourceViewHandle createShaderResourceView(platform::TextureHandle,
                                                                const platform::ShaderResourceViewDesc&) override;
    platform::RenderTargetViewHandle createRenderTargetView(platform::TextureHandle,
                                                            const platform::TargetViewDesc&) override;
    platform::UnorderedAccessViewHandle createUnorderedAccessView(platform::TextureHandle,
                                                                  const platform::TargetViewDesc&) override;
    platform::DepthStencilViewHandle createDepthStencilView(platform::TextureHandle,
                                                            const platform::TargetViewDesc&) override;
    platform::BufferHandle createBuffer(const platform::BufferDesc& desc, const void* initial) override;
    // Nothing compiles here: programs stay empty and accept every call.
    platform::ShaderHandle compileShader(const platform::ShaderSource&, platform::ShaderReflection&,
                                         std::string* messages) override;
    platform::InputLayoutHandle createInputLayout(const platform::InputElementDesc*, std::uint32_t,
                                                  platform::ShaderHandle) override;
    platform::SamplerHandle createSampler(const platform::SamplerDesc&) override;
    platform::RasterizerStateHandle createRasterizerState(const platform::RasterizerDesc&) override;
    platform::BlendStateHandle createBlendState(const platform::BlendDesc&) override;

    void release(platform::TextureHandle) override {}
    void release(platform::ShaderResourceViewHandle) override {}
    void release(platform::RenderTargetViewHandle) override {}
    void release(platform::UnorderedAccessViewHandle) override {}
    void release(platform::DepthStencilViewHandle) override {}
    void release(platform::BufferHandle) override {}
    void release(platform::InputLayoutHandle) override {}
    void release(platform::ShaderHandle) override {}
    void release(platform::SamplerHandle) override {}
    void release(platform::RasterizerStateHandle) override {}
    void release(platform::BlendStateHandle) override {}

    void setViewport(const platform::Viewport&) override {}
    void setRenderTargets(std::uint32_t, const platform::RenderTargetViewHandle*, platform::DepthStencilViewHandle) override {}
    void setRasterizerState(platform::RasterizerStateHandle) override {}
    void setBlendState(platform::BlendStateHandle) override {}
    void setInputLayout(platform::InputLayoutHandle) override {}
    void setVertexBuffer(platform::BufferHandle buffer, std::uint32_t, std::uint32_t) override { vertexBuffer_ = buffer; }
    void setIndexBuffer(platform::BufferHandle, platform::Format, std::uint32_t) override {}
    void setPrimitiveTopology(platform::PrimitiveTopology) override {}
    void setShader(platform::ShaderStage, platform::ShaderHandle) override {}
    void setConstantBuffer(platform::ShaderStage, std::uint32_t, platform::BufferHandle) override {}
    void setShaderResource(platform::ShaderStage, std::uint32_t, platform::ShaderResourceViewHandle) override {}
    void setSampler(platform::ShaderStage, std::uint32_t, platform::SamplerHandle) override {}
    void setUnorderedAccessView(std::uint32_t, platform::UnorderedAccessViewHandle) override {}
    void clearRenderTarget(platform::RenderTargetViewHandle, const float[4]) override {}
    void clearDepthStencil(platform::DepthStencilViewHandle, std::uint32_t, float, std::uint8_t) override {}
    void clearUnorderedAccessFloat(platform::UnorderedAccessViewHandle, const float[4]) override {}

    void draw(std::uint32_t vertexCount, std::uint32_t firstVertex) override;
    void drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) override;
    void dispatch(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void generateMips(platform::ShaderResourceViewHandle) override {}

    platform::MappedSubresource mapWriteDiscard(platform::BufferHandle) override { return {}; }
    void unmap(platform::BufferHandle) override {}
    platform::MappedSubresource mapWriteDiscard(platform::TextureHandle) override { return {}; }
    void unmap(platform::TextureHandle) override {}
    bool readTexture(platform::TextureHandle, std::uint32_t, void*, std::size_t) override { return false; }
    void finish() override {}

    platform::TextureHandle backBuffer() const override { return {}; }
    platform::RenderTargetViewHandle backBufferView() const override { return {}; }
    std::uint32_t width() const override { return 0; }
    std::uint32_t height() const override { return 0; }
    void present(std::uint32_t) override {}
    void pumpMessage() override {}
    bool quitRequested() const override { return false; }
    void setShaderLogging(bool) override {}

private:
    struct Buffer {
        const void* initial;
        std::uint32_t byteWidth;
    };
    std::uint32_t nextHandle();
    void record(const Draw& draw);

    std::vector<Buffer> buffers_;  // by handle value - 1
    std::uint32_t handles_ = 0;
    platform::BufferHandle vertexBuffer_;
};

}  // namespace vexa
