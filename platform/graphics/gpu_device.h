#pragma once
// The graphics-device interface: the device (resource creation) and the immediate context
// (state and commands) of Direct3D 11 in one object. Semantics follow Direct3D 11:
// per-stage slots, state that persists until changed, a linear clamp sampler wherever none
// is bound, upper-left origin, depth 0..1, clockwise front faces, texel row 0 at the top.
// Every call accepts null handles: creating with bad input returns a null handle, and
// binding or releasing a null handle is allowed. An empty shader-resource slot reads zeros.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/graphics_types.h"
#include "platform/graphics/key_queue.h"

namespace vexa::platform {

class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    // --- resources ---
    virtual TextureHandle createTexture2D(const TextureDesc& desc, const SubresourceData* initial) = 0;
    virtual ShaderResourceViewHandle createShaderResourceView(TextureHandle texture,
                                                              const ShaderResourceViewDesc& desc) = 0;
    virtual RenderTargetViewHandle createRenderTargetView(TextureHandle texture, const TargetViewDesc& desc) = 0;
    virtual UnorderedAccessViewHandle createUnorderedAccessView(TextureHandle texture, const TargetViewDesc& desc) = 0;
    virtual DepthStencilViewHandle createDepthStencilView(TextureHandle texture, const TargetViewDesc& desc) = 0;
    virtual BufferHandle createBuffer(const BufferDesc& desc, const void* initial) = 0;

    // Compiles one entry point of an HLSL text for a stage. On success the reflection is
    // filled; on failure a null handle is returned and `messages` (if given) gets the log.
    virtual ShaderHandle compileShader(const ShaderSource& source, ShaderReflection& reflection,
                                       std::string* messages) = 0;
    // Elements whose semantic the vertex program does not read are ignored; null when an
    // element the program reads is missing or the program is not a vertex program.
    virtual InputLayoutHandle createInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                                ShaderHandle vertexShader) = 0;
    virtual SamplerHandle createSampler(const SamplerDesc& desc) = 0;
    virtual RasterizerStateHandle createRasterizerState(const RasterizerDesc& desc) = 0;
    virtual BlendStateHandle createBlendState(const BlendDesc& desc) = 0;

    virtual void release(TextureHandle) = 0;
    virtual void release(ShaderResourceViewHandle) = 0;
    virtual void release(RenderTargetViewHandle) = 0;
    virtual void release(UnorderedAccessViewHandle) = 0;
    virtual void release(DepthStencilViewHandle) = 0;
    virtual void release(BufferHandle) = 0;
    virtual void release(InputLayoutHandle) = 0;
    virtual void release(ShaderHandle) = 0;
    virtual void release(SamplerHandle) = 0;
    virtual void release(RasterizerStateHandle) = 0;
    virtual void release(BlendStateHandle) = 0;

    // --- immediate context ---
    virtual void setViewport(const Viewport& viewport) = 0;
    virtual void setRenderTargets(std::uint32_t count, const RenderTargetViewHandle* views,
                                  DepthStencilViewHandle depth) = 0;
    virtual void setRasterizerState(RasterizerStateHandle state) = 0;  // null: the default
    virtual void setBlendState(BlendStateHandle state) = 0;            // null: blending off

    virtual void setInputLayout(InputLayoutHandle layout) = 0;
    virtual void setVertexBuffer(BufferHandle buffer, std::uint32_t stride, std::uint32_t offset) = 0;
    virtual void setIndexBuffer(BufferHandle buffer, Format format, std::uint32_t offset) = 0;
    virtual void setPrimitiveTopology(PrimitiveTopology topology) = 0;

    // The shader must have been compiled for `stage` (or be null, which unbinds the stage).
    virtual void setShader(ShaderStage stage, ShaderHandle shader) = 0;
    virtual void setConstantBuffer(ShaderStage stage, std::uint32_t slot, BufferHandle buffer) = 0;
    virtual void setShaderResource(ShaderStage stage, std::uint32_t slot, ShaderResourceViewHandle view) = 0;
    virtual void setSampler(ShaderStage stage, std::uint32_t slot, SamplerHandle sampler) = 0;
    virtual void setUnorderedAccessView(std::uint32_t slot, UnorderedAccessViewHandle view) = 0;  // compute

    virtual void clearRenderTarget(RenderTargetViewHandle view, const float colour[4]) = 0;
    virtual void clearDepthStencil(DepthStencilViewHandle view, std::uint32_t clearFlags, float depth,
                                   std::uint8_t stencil) = 0;
    virtual void clearUnorderedAccessFloat(UnorderedAccessViewHandle view, const float values[4]) = 0;

    virtual void draw(std::uint32_t vertexCount, std::uint32_t firstVertex) = 0;
    virtual void drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) = 0;
    virtual void dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ) = 0;
    virtual void generateMips(ShaderResourceViewHandle view) = 0;

    // Write-discard mapping of a dynamic buffer or of mip 0 of a dynamic texture; the
    // data reaches the GPU at `unmap`. A failed map returns a null pointer.
    virtual MappedSubresource mapWriteDiscard(BufferHandle buffer) = 0;
    virtual void unmap(BufferHandle buffer) = 0;
    virtual MappedSubresource mapWriteDiscard(TextureHandle texture) = 0;
    virtual void unmap(TextureHandle texture) = 0;

    // Copies one mip level to the CPU, rows top first, tightly packed. For tests and
    // capture only; the presentation never reads back. False for a bad handle, level or size.
    virtual bool readTexture(TextureHandle texture, std::uint32_t mipLevel, void* out, std::size_t outBytes) = 0;
    // Blocks until the GPU has finished the commands so far (for timing).
    virtual void finish() = 0;

    // --- presentation ---
    // The back buffer: an R8G8B8A8_UNORM target of the presentation size. Headless devices
    // have one too, so a readback of it shows what a window would.
    virtual TextureHandle backBuffer() const = 0;
    virtual RenderTargetViewHandle backBufferView() const = 0;
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    virtual void present(std::uint32_t syncInterval) = 0;
    // Handles every pending window event; Escape and closing set the quit request.
    virtual void pumpMessage() = 0;
    // Waits until a window event arrives or `timeoutMs` pass, then handles the pending ones
    // (devices without a window return at once).
    virtual void waitForMessage(std::uint32_t /*timeoutMs*/) {}
    // True once after the window lost what was shown in it (uncovered, resized): the
    // picture must be drawn again even when nothing in it changed.
    virtual bool takeRepaintRequest() { return false; }
    virtual bool quitRequested() const = 0;
    // The next key press the window reported (Key::None when there is none left).
    virtual KeyPress nextKeyPress() { return {}; }
    // What renders (the driver's renderer string; empty when unknown), and the refresh rate
    // of the display the window is on (0 when unknown or without a window).
    virtual std::string rendererName() const { return {}; }
    virtual std::uint32_t refreshRate() const { return 0; }

    // Prints compiler messages to stderr when on; off unless VEXA_SHADER_LOG is set.
    // (VEXA_GL_DEBUG=1 also prints the OpenGL driver's debug messages.)
    virtual void setShaderLogging(bool on) = 0;
};

}  // namespace vexa::platform
