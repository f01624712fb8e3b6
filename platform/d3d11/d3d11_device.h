#pragma once
// The Direct3D 11 backend of the graphics-device interface. The interface's descriptions
// carry Direct3D 11's values (formats, bind flags, filters, blend factors), so each call
// is translated field by field and passed through; handles index pools of COM objects.
//
// A window device owns a Win32Window and a flip-discard swap chain whose buffer 0 is the
// back buffer; a headless device has an ordinary R8G8B8A8 target as its back buffer.
#include <d3d11.h>
#include <dxgi.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/handle_pool.h"
#include "platform/graphics/gpu_device_factory.h"
#include "platform/graphics/gpu_device.h"
#include "platform/win32/win32_window.h"

namespace vexa::platform::d3d11 {

// Bytes per texel of the formats the system uses; 0 for any other.
std::uint32_t bytesPerTexel(Format format);

// Fills `reflection` from compiled code: constant buffers in bind-point order with their
// variables, every bound resource by name and bind point, the thread-group size. False
// when the code cannot be reflected.
bool reflectShader(const void* code, std::size_t size, ShaderReflection& reflection);

class D3D11Device final : public GpuDevice {
public:
    // Takes the device and context (and, for a window device, the window and swap chain).
    D3D11Device(ID3D11Device* device, ID3D11DeviceContext* context, IDXGISwapChain* swapChain,
                std::unique_ptr<Win32Window> window, std::uint32_t width, std::uint32_t height);
    ~D3D11Device() override;
    D3D11Device(const D3D11Device&) = delete;
    D3D11Device& operator=(const D3D11Device&) = delete;
    // Makes the back buffer (swap-chain buffer 0 or a target of its own) and binds it.
    bool initialise(std::string& error);

    TextureHandle createTexture2D(const TextureDesc& desc, const SubresourceData* initial) override;
    ShaderResourceViewHandle createShaderResourceView(TextureHandle texture,
                                                      const ShaderResourceViewDesc& desc) override;
    RenderTargetViewHandle createRenderTargetView(TextureHandle texture, const TargetViewDesc& desc) override;
    UnorderedAccessViewHandle createUnorderedAccessView(TextureHandle texture, const TargetViewDesc& desc) override;
    DepthStencilViewHandle createDepthStencilView(TextureHandle texture, const TargetViewDesc& desc) override;
    BufferHandle createBuffer(const BufferDesc& desc, const void* initial) override;
    ShaderHandle compileShader(const ShaderSource& source, ShaderReflection& reflection,
                               std::string* messages) override;
    InputLayoutHandle createInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                        ShaderHandle vertexShader) override;
    SamplerHandle createSampler(const SamplerDesc& desc) override;
    RasterizerStateHandle createRasterizerState(const RasterizerDesc& desc) override;
    BlendStateHandle createBlendState(const BlendDesc& desc) override;

    void release(TextureHandle) override;
    void release(ShaderResourceViewHandle) override;
    void release(RenderTargetViewHandle) override;
    void release(UnorderedAccessViewHandle) override;
    void release(DepthStencilViewHandle) override;
    void release(BufferHandle) override;
    void release(InputLayoutHandle) override;
    void release(ShaderHandle) override;
    void release(SamplerHandle) override;
    void release(RasterizerStateHandle) override;
    void release(BlendStateHandle) override;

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

    TextureHandle backBuffer() const override { return backBuffer_; }
    RenderTargetViewHandle backBufferView() const override { return backBufferView_; }
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    void present(std::uint32_t syncInterval) override;
    void pumpMessage() override;
    void waitForMessage(std::uint32_t timeoutMs) override;
    bool takeRepaintRequest() override { return window_ && window_->takeRepaintRequest(); }
    bool quitRequested() const override { return window_ && window_->quitRequested(); }
    KeyPress nextKeyPress() override { return window_ ? window_->nextKeyPress() : KeyPress{}; }
    void setShaderLogging(bool on) override { shaderLogging_ = on; }

    ID3D11Device* device() const { return device_; }
    ID3D11DeviceContext* context() const { return context_; }

private:
    struct Texture {
        ID3D11Texture2D* texture = nullptr;
        TextureDesc desc;
        std::uint32_t levels = 1;
    };
    struct Shader {
        ShaderStage stage = ShaderStage::Vertex;
        ID3D11DeviceChild* shader = nullptr;  // the stage's shader interface
        ID3DBlob* code = nullptr;             // kept for input layouts
    };

    ID3D11Device* device_;
    ID3D11DeviceContext* context_;
    IDXGISwapChain* swapChain_;
    std::unique_ptr<Win32Window> window_;
    std::uint32_t width_;
    std::uint32_t height_;
    bool shaderLogging_ = false;

    HandlePool<Texture> textures_;
    HandlePool<ID3D11ShaderResourceView*> shaderViews_;
    HandlePool<ID3D11RenderTargetView*> targetViews_;
    HandlePool<ID3D11UnorderedAccessView*> accessViews_;
    HandlePool<ID3D11DepthStencilView*> depthViews_;
    HandlePool<ID3D11Buffer*> buffers_;
    HandlePool<Shader> shaders_;
    HandlePool<ID3D11InputLayout*> layouts_;
    HandlePool<ID3D11SamplerState*> samplers_;
    HandlePool<ID3D11RasterizerState*> rasterizers_;
    HandlePool<ID3D11BlendState*> blends_;
    ID3D11Query* finishQuery_ = nullptr;

    TextureHandle backBuffer_;
    RenderTargetViewHandle backBufferView_;
};

}  // namespace vexa::platform::d3d11
