#pragma once
// The OpenGL 4.5 core backend of the graphics-device interface.
//
// How Direct3D 11's conventions are kept:
// - glClipControl(upper left, zero to one) with clockwise front faces: NDC y = +1 lands in
//   texel row 0, which is the top of every image, and depth runs 0..1.
// - Each stage is a separable program in a program pipeline, with its own texture units
//   and uniform-buffer bindings (see hlsl_compiler.h), so slots are per stage.
// - Textures and samplers are combined at draw time from the per-stage slot tables; an
//   empty sampler slot reads through a linear clamp sampler.
// - Every dispatch ends with a full memory barrier, as Direct3D orders compute writes.
// - The back buffer is an offscreen target; presenting blits it upside down into the
//   window, whose origin is at the bottom.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_context.h"
#include "platform/gl/hlsl_compiler.h"
#include "platform/graphics/handle_pool.h"
#include "platform/graphics/gpu_device.h"

namespace vexa::platform::gl {

struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    std::uint32_t bytesPerTexel = 0;
    std::uint32_t components = 0;
};
GlFormat glFormatOf(Format format);

// Drops error flags left by earlier calls, so the next glGetError speaks of the next call.
void clearGlErrors();

class GlDevice final : public GpuDevice {
public:
    GlDevice(std::unique_ptr<GlContext> context, std::uint32_t width, std::uint32_t height);
    ~GlDevice() override;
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
    void pumpMessage() override { context_->pumpMessage(); }
    void waitForMessage(std::uint32_t timeoutMs) override { context_->waitForMessage(timeoutMs); }
    bool takeRepaintRequest() override { return context_->takeRepaintRequest(); }
    bool quitRequested() const override { return context_->quitRequested(); }
    KeyPress nextKeyPress() override { return context_->nextKeyPress(); }
    std::string rendererName() const override;
    std::uint32_t refreshRate() const override { return context_->refreshRate(); }
    void setShaderLogging(bool on) override { shaderLogging_ = on; }

private:
    struct Texture {
        GLuint name = 0;
        TextureDesc desc;
        GlFormat format;
        std::uint32_t levels = 1;
        std::vector<std::uint8_t> staging;  // dynamic textures: the mapped memory
    };
    struct View {
        std::uint32_t texture = 0;  // texture handle value
        GLuint name = 0;            // what GL binds: the texture or a view of it
        bool ownsName = false;
        std::uint32_t level = 0;
        GLenum internalFormat = 0;
    };
    struct Buffer {
        GLuint name = 0;
        BufferDesc desc;
        std::vector<std::uint8_t> staging;  // dynamic buffers: the mapped memory
    };
    struct Shader {
        GLuint program = 0;
        ShaderStage stage = ShaderStage::Vertex;
        std::vector<CombinedSampler> samplers;
        std::vector<VertexInput> inputs;
    };
    struct InputLayout {
        GLuint vertexArray = 0;
    };
    struct Framebuffer {
        std::uint32_t colour[MaxRenderTargets] = {};
        std::uint32_t count = 0;
        std::uint32_t depth = 0;
        GLuint name = 0;
    };
    struct Stage {
        ShaderHandle shader;
        ShaderResourceViewHandle resources[ShaderResourceSlots];
        SamplerHandle samplers[SamplerSlots];
    };

    void applyDefaultState();
    void applyRasterizer(const RasterizerDesc& desc);
    void applyBlend(const BlendDesc& desc);
    GLuint framebufferFor(const std::uint32_t* colour, std::uint32_t count, std::uint32_t depth);
    void forgetFramebuffers(std::uint32_t textureHandle);
    void prepareDraw();
    void bindStageTextures(ShaderStage stage);
    void usePipeline(GLuint pipeline);
    void logMessages(const std::string& messages) const;

    std::unique_ptr<GlContext> context_;
    std::uint32_t width_;
    std::uint32_t height_;
    bool shaderLogging_ = false;

    HandlePool<Texture> textures_;
    HandlePool<View> shaderViews_, targetViews_, accessViews_, depthViews_;
    HandlePool<Buffer> buffers_;
    HandlePool<Shader> shaders_;
    HandlePool<InputLayout> layouts_;
    HandlePool<GLuint> samplers_;
    HandlePool<RasterizerDesc> rasterizers_;
    HandlePool<BlendDesc> blends_;
    std::vector<Framebuffer> framebuffers_;

    GLuint graphicsPipeline_ = 0;
    GLuint computePipeline_ = 0;
    GLuint boundPipeline_ = 0;
    GLuint defaultSampler_ = 0;
    GLuint emptyVertexArray_ = 0;
    GLuint zeroTexture_ = 0;  // what an empty shader-resource slot reads: zeros, as in Direct3D
    TextureHandle backBuffer_;
    RenderTargetViewHandle backBufferView_;

    // Context state, as Direct3D keeps it.
    Stage stages_[ShaderStageCount];
    std::uint32_t renderTargets_[MaxRenderTargets] = {};
    std::uint32_t renderTargetCount_ = 0;
    std::uint32_t depthTarget_ = 0;
    bool framebufferDirty_ = true;
    std::uint32_t colourMask0_ = 0xF;  // the blend state's write mask of target 0
    InputLayoutHandle inputLayout_;
    BufferHandle vertexBuffer_;
    std::uint32_t vertexStride_ = 0;
    std::uint32_t vertexOffset_ = 0;
    BufferHandle indexBuffer_;
    GLenum indexType_ = GL_UNSIGNED_SHORT;
    std::uint32_t indexOffset_ = 0;
    GLenum topology_ = GL_TRIANGLES;
};

}  // namespace vexa::platform::gl
