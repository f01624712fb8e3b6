// The immediate context of the OpenGL backend: state, clears, draws, dispatches, mapping.
#include <algorithm>
#include <cstring>

#include "platform/gl/gl_device.h"

namespace vexa::platform::gl {
namespace {

GLenum blendFactorOf(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColour: return GL_SRC_COLOR;
    case BlendFactor::InvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha: return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColour: return GL_DST_COLOR;
    case BlendFactor::InvDestColour: return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// GL ignores the blend factors for Min and Max. Add, and any value not listed, falls to the
// default.
GLenum blendOpOf(BlendOp op) {
    switch (op) {
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLbitfield stageBit(ShaderStage stage) {
    switch (stage) {
    case ShaderStage::Vertex: return GL_VERTEX_SHADER_BIT;
    case ShaderStage::Geometry: return GL_GEOMETRY_SHADER_BIT;
    case ShaderStage::Pixel: return GL_FRAGMENT_SHADER_BIT;
    case ShaderStage::Compute: return GL_COMPUTE_SHADER_BIT;
    }
    return 0;
}

// Position of a stage in stages_, so the enumerators must stay below ShaderStageCount.
std::uint32_t index(ShaderStage stage) { return static_cast<std::uint32_t>(stage); }

}  // namespace

// Puts the context in the state the other methods take for granted. Depth test, depth mask and
// scissor have no setter in GlDevice, so later draws, clears and blits rely on the values given
// here. The graphics pipeline must exist before this runs, since it is bound here.
void GlDevice::applyDefaultState() {
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    applyRasterizer(RasterizerDesc{});
    applyBlend(BlendDesc{});
    glBindProgramPipeline(graphicsPipeline_);
    // Written by hand so that usePipeline's record matches the bind above; a wrong record would
    // make it skip a needed bind.
    boundPipeline_ = graphicsPipeline_;
    Viewport viewport;
    viewport.width = static_cast<float>(width_);
    viewport.height = static_cast<float>(height_);
    setViewport(viewport);
}

void GlDevice::applyRasterizer(const RasterizerDesc& desc) {
    glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (desc.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(desc.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // With the upper-left clip origin, GL's clockwise is Direct3D's clockwise on screen.
    glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
    // The sense is inverted: GL clips at the near and far planes unless depth clamping is on.
    if (desc.depthClipEnable)
        glDisable(GL_DEPTH_CLAMP);
    else
        glEnable(GL_DEPTH_CLAMP);
    // Either bias alone turns the offset on. GL takes the slope factor first, then the constant: a
    // depthBias of 2 with a slope of 1.5 passes 1.5, 2.0 and the clamp.
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffsetClamp(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias), desc.depthBiasClamp);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

void GlDevice::applyBlend(const BlendDesc& desc) {
    for (GLuint i = 0; i < MaxRenderTargets; ++i) {
        // Without independentBlend, target 0's description serves all targets and the later
        // entries are ignored.
        const RenderTargetBlendDesc& target = desc.renderTarget[desc.independentBlend ? i : 0];
        if (target.blendEnable)
            glEnablei(GL_BLEND, i);
        else
            glDisablei(GL_BLEND, i);
        glBlendFuncSeparatei(i, blendFactorOf(target.srcBlend), blendFactorOf(target.destBlend),
                             blendFactorOf(target.srcBlendAlpha), blendFactorOf(target.destBlendAlpha));
        glBlendEquationSeparatei(i, blendOpOf(target.blendOp), blendOpOf(target.blendOpAlpha));
        // Bits 0 to 3 are red, green, blue and alpha: 0x7 writes the colour and keeps the target's
        // alpha.
        glColorMaski(i, target.writeMask & 1, (target.writeMask >> 1) & 1, (target.writeMask >> 2) & 1,
                     (target.writeMask >> 3) & 1);
        // clearRenderTarget restores target 0's mask from this copy, so the copy must change
        // whenever the mask does.
        if (i == 0) colourMask0_ = target.writeMask & 0xF;
    }
}

void GlDevice::setViewport(const Viewport& viewport) {
    // The rectangle goes in unflipped: with the upper-left clip origin, y counts from texel row 0,
    // the top of the image.
    glViewportIndexedf(0, viewport.x, viewport.y, viewport.width, viewport.height);
    glDepthRangeIndexed(0, viewport.minDepth, viewport.maxDepth);
}

// Only records the targets; prepareDraw finds or builds the framebuffer at the next draw, so
// several changes between draws cost one bind. Slots past the count are zeroed, and a null views
// array empties all slots while the count stands.
void GlDevice::setRenderTargets(std::uint32_t count, const RenderTargetViewHandle* views,
                                DepthStencilViewHandle depth) {
    renderTargetCount_ = std::min(count, MaxRenderTargets);
    for (std::uint32_t i = 0; i < MaxRenderTargets; ++i)
        renderTargets_[i] = i < renderTargetCount_ && views != nullptr ? views[i].value : 0;
    depthTarget_ = depth.value;
    framebufferDirty_ = true;
}

// Applied at once. A handle that finds no descriptor brings back the defaults, the same ones
// applyDefaultState uses; setBlendState works alike.
void GlDevice::setRasterizerState(RasterizerStateHandle state) {
    RasterizerDesc* desc = rasterizers_.get(state.value);
    applyRasterizer(desc != nullptr ? *desc : RasterizerDesc{});
}

void GlDevice::setBlendState(BlendStateHandle state) {
    BlendDesc* desc = blends_.get(state.value);
    applyBlend(desc != nullptr ? *desc : BlendDesc{});
}

// Recorded only: prepareDraw attaches the buffers to whichever layout is set at the draw, so
// layout and buffers can be set in any order.
void GlDevice::setInputLayout(InputLayoutHandle layout) { inputLayout_ = layout; }

void GlDevice::setVertexBuffer(BufferHandle buffer, std::uint32_t stride, std::uint32_t offset) {
    vertexBuffer_ = buffer;
    vertexStride_ = stride;
    vertexOffset_ = offset;
}

void GlDevice::setIndexBuffer(BufferHandle buffer, Format format, std::uint32_t offset) {
    indexBuffer_ = buffer;
    // Any format but R32Uint is read as 16-bit indices; drawIndexed takes its index size from this
    // type.
    indexType_ = format == Format::R32Uint ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    indexOffset_ = offset;
}

void GlDevice::setPrimitiveTopology(PrimitiveTopology topology) {
    switch (topology) {
    case PrimitiveTopology::PointList: topology_ = GL_POINTS; break;
    case PrimitiveTopology::LineList: topology_ = GL_LINES; break;
    case PrimitiveTopology::LineStrip: topology_ = GL_LINE_STRIP; break;
    case PrimitiveTopology::TriangleStrip: topology_ = GL_TRIANGLE_STRIP; break;
    default: topology_ = GL_TRIANGLES; break;
    }
}

void GlDevice::setShader(ShaderStage stage, ShaderHandle handle) {
    Shader* shader = shaders_.get(handle.value);
    // A program built for another stage counts as no shader. The empty handle stored below is what
    // makes draw and dispatch return early.
    if (shader != nullptr && shader->stage != stage) shader = nullptr;
    stages_[index(stage)].shader = shader != nullptr ? handle : ShaderHandle{};
    GLuint pipeline = stage == ShaderStage::Compute ? computePipeline_ : graphicsPipeline_;
    // Changes the pipeline object itself, whether bound or not; program 0 empties the stage.
    // Compute has its own pipeline, so setting it leaves the graphics stages alone.
    glUseProgramStages(pipeline, stageBit(stage), shader != nullptr ? shader->program : 0);
}

void GlDevice::setConstantBuffer(ShaderStage stage, std::uint32_t slot, BufferHandle handle) {
    if (slot >= ConstantBufferSlots) return;
    Buffer* buffer = buffers_.get(handle.value);
    // Bound straight away, unlike textures, so the buffer must exist by now; name 0 empties the
    // slot.
    glBindBufferBase(GL_UNIFORM_BUFFER, uniformBindingBase(stage) + slot, buffer != nullptr ? buffer->name : 0);
}

void GlDevice::setShaderResource(ShaderStage stage, std::uint32_t slot, ShaderResourceViewHandle view) {
    // The handle is stored as it is and looked up at the draw or dispatch, because the texture
    // units depend on the shader's sampler pairs.
    if (slot < ShaderResourceSlots) stages_[index(stage)].resources[slot] = view;
}

void GlDevice::setSampler(ShaderStage stage, std::uint32_t slot, SamplerHandle sampler) {
    if (slot < SamplerSlots) stages_[index(stage)].samplers[slot] = sampler;
}

void GlDevice::setUnorderedAccessView(std::uint32_t slot, UnorderedAccessViewHandle handle) {
    if (slot >= UnorderedAccessSlots) return;
    View* view = accessViews_.get(handle.value);
    if (view == nullptr) {
        // Texture 0 empties the image unit. The call still needs a valid format, though no texel
        // is read through it.
        glBindImageTexture(slot, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32F);
        return;
    }
    // The view's format, not the texture's, decides how shader loads and stores interpret the
    // texels.
    glBindImageTexture(slot, view->name, static_cast<GLint>(view->level), GL_FALSE, 0, GL_READ_WRITE,
                       view->internalFormat);
}

// Clears go through a framebuffer: llvmpipe clears a bound attachment on all its threads,
// where glClearTexImage fills the texture on one. A framebuffer clear obeys the colour mask,
// which Direct3D's clear ignores, so target 0's mask is opened for it.
void GlDevice::clearRenderTarget(RenderTargetViewHandle handle, const float colour[4]) {
    View* view = targetViews_.get(handle.value);
    Texture* texture = view != nullptr ? textures_.get(view->texture) : nullptr;
    if (texture == nullptr || colour == nullptr) return;
    const bool integer = texture->format.format == GL_RED_INTEGER || texture->format.format == GL_RG_INTEGER ||
                         texture->format.format == GL_RGBA_INTEGER;
    if (integer) {
        glClearTexImage(view->name, static_cast<GLint>(view->level), texture->format.format, GL_FLOAT, colour);
        return;
    }
    // A framebuffer of this one view, apart from the bound one. The named clear leaves the draw
    // binding alone, so framebufferDirty_ need not be set.
    const GLuint framebuffer = framebufferFor(&handle.value, 1, 0);
    if (colourMask0_ != 0xF) glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, colour);
    // Without this, later draws would write channels that the blend state shuts off.
    if (colourMask0_ != 0xF)
        glColorMaski(0, colourMask0_ & 1, (colourMask0_ >> 1) & 1, (colourMask0_ >> 2) & 1, (colourMask0_ >> 3) & 1);
}

void GlDevice::clearDepthStencil(DepthStencilViewHandle handle, std::uint32_t clearFlags, float depth,
                                 std::uint8_t stencil) {
    if (depthViews_.get(handle.value) == nullptr) return;
    // Count 0 keeps framebufferFor from reading the null colour pointer.
    const GLuint framebuffer = framebufferFor(nullptr, 0, handle.value);
    GLint stencilValue = stencil;
    // Depth clears obey the depth mask, which applyDefaultState leaves on. With neither flag set
    // nothing is cleared.
    if ((clearFlags & ClearDepth) && (clearFlags & ClearStencil))
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, stencilValue);
    else if (clearFlags & ClearDepth)
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
    else if (clearFlags & ClearStencil)
        glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &stencilValue);
}

void GlDevice::clearUnorderedAccessFloat(UnorderedAccessViewHandle handle, const float values[4]) {
    View* view = accessViews_.get(handle.value);
    Texture* texture = view != nullptr ? textures_.get(view->texture) : nullptr;
    if (texture == nullptr || values == nullptr) return;
    glClearTexImage(view->name, static_cast<GLint>(view->level), texture->format.format, GL_FLOAT, values);
}

// Finds or builds the framebuffer for a set of view handles. A match needs the same count, depth
// and colours in the same order, so {A, B} and {B, A} get two framebuffers. The cache keeps the
// names, so callers must not delete them. Keys are handle values, so an entry must go before its
// value can come to mean another view. The count must not exceed MaxRenderTargets, the length of
// both arrays.
GLuint GlDevice::framebufferFor(const std::uint32_t* colour, std::uint32_t count, std::uint32_t depth) {
    for (const Framebuffer& framebuffer : framebuffers_)
        if (framebuffer.count == count && framebuffer.depth == depth &&
            (count == 0 || std::equal(colour, colour + count, framebuffer.colour)))
            return framebuffer.name;
    Framebuffer framebuffer;
    framebuffer.count = count;
    framebuffer.depth = depth;
    if (count != 0) std::copy(colour, colour + count, framebuffer.colour);
    glCreateFramebuffers(1, &framebuffer.name);
    GLenum drawBuffers[MaxRenderTargets];
    for (std::uint32_t i = 0; i < count; ++i) {
        View* view = targetViews_.get(colour[i]);
        // A gap keeps its place: with targets {A, none, B}, output 2 still goes to attachment 2
        // and output 1 is discarded.
        drawBuffers[i] = view != nullptr ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (view != nullptr)
            glNamedFramebufferTexture(framebuffer.name, GL_COLOR_ATTACHMENT0 + i, view->name,
                                      static_cast<GLint>(view->level));
    }
    // A new framebuffer draws to attachment 0 alone until told otherwise. With count 0 the list is
    // empty and colour output is off.
    glNamedFramebufferDrawBuffers(framebuffer.name, static_cast<GLsizei>(count), drawBuffers);
    if (View* view = depthViews_.get(depth))
        glNamedFramebufferTexture(framebuffer.name, GL_DEPTH_STENCIL_ATTACHMENT, view->name,
                                  static_cast<GLint>(view->level));
    framebuffers_.push_back(framebuffer);
    return framebuffer.name;
}

void GlDevice::usePipeline(GLuint pipeline) {
    // Skipping is right only while each bind goes through here or updates boundPipeline_, as
    // applyDefaultState does.
    if (boundPipeline_ == pipeline) return;
    glBindProgramPipeline(pipeline);
    boundPipeline_ = pipeline;
}

// Pairs each sampler2D of the stage's program with the texture and the sampler of the
// slots it was compiled from.
void GlDevice::bindStageTextures(ShaderStage stage) {
    Stage& state = stages_[index(stage)];
    Shader* shader = shaders_.get(state.shader.value);
    if (shader == nullptr) return;
    for (const CombinedSampler& combined : shader->samplers) {
        // combined.unit counts within the stage; the base moves it into the stage's own range, so
        // stages do not overwrite each other's textures.
        GLuint unit = textureUnitBase(stage) + combined.unit;
        View* view = shaderViews_.get(state.resources[combined.textureSlot].value);
        // Both the texture and the sampler of a unit are rewritten each time, with a fallback for
        // an empty slot, so nothing from an earlier draw stays behind.
        glBindTextureUnit(unit, view != nullptr ? view->name : zeroTexture_);
        GLuint* sampler = combined.hasSampler ? samplers_.get(state.samplers[combined.samplerSlot].value) : nullptr;
        glBindSampler(unit, sampler != nullptr ? *sampler : defaultSampler_);
    }
}

// Brings GL in line with the recorded state. draw and drawIndexed call it after their own checks,
// so a skipped draw leaves the framebuffer marked dirty for the next one.
void GlDevice::prepareDraw() {
    if (framebufferDirty_) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferFor(renderTargets_, renderTargetCount_, depthTarget_));
        framebufferDirty_ = false;
    }
    usePipeline(graphicsPipeline_);
    for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Geometry, ShaderStage::Pixel}) bindStageTextures(stage);
    InputLayout* layout = layouts_.get(inputLayout_.value);
    GLuint vertexArray = layout != nullptr ? layout->vertexArray : emptyVertexArray_;
    Buffer* vertices = buffers_.get(vertexBuffer_.value);
    Buffer* indices = buffers_.get(indexBuffer_.value);
    // The vertex array stores its buffer bindings, so a layout last used with another mesh still
    // points at that mesh's buffers; both are set again for each draw. The vertex buffer goes to
    // binding point 0, with the stride given to setVertexBuffer.
    glVertexArrayVertexBuffer(vertexArray, 0, vertices != nullptr ? vertices->name : 0, vertexOffset_,
                              static_cast<GLsizei>(vertexStride_));
    glVertexArrayElementBuffer(vertexArray, indices != nullptr ? indices->name : 0);
    glBindVertexArray(vertexArray);
}

void GlDevice::draw(std::uint32_t vertexCount, std::uint32_t firstVertex) {
    // GL's vertex results are undefined without a vertex shader, so nothing is drawn then.
    if (!stages_[index(ShaderStage::Vertex)].shader || vertexCount == 0) return;
    prepareDraw();
    glDrawArrays(topology_, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
}

void GlDevice::drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) {
    if (!stages_[index(ShaderStage::Vertex)].shader || !buffers_.get(indexBuffer_.value) || indexCount == 0) return;
    prepareDraw();
    // Byte position of the first index, which GL takes in the form of a pointer. With indexOffset_
    // 64 and firstIndex 6, 16-bit indices start at 64 + 6 * 2 = 76 and 32-bit ones at 88.
    // baseVertex is added to each index after it is read, so it does not enter here.
    std::uintptr_t offset = indexOffset_ + firstIndex * (indexType_ == GL_UNSIGNED_INT ? 4u : 2u);
    glDrawElementsBaseVertex(topology_, static_cast<GLsizei>(indexCount), indexType_,
                             reinterpret_cast<const void*>(offset), baseVertex);
}

void GlDevice::dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ) {
    if (!stages_[index(ShaderStage::Compute)].shader || groupsX == 0 || groupsY == 0 || groupsZ == 0) return;
    usePipeline(computePipeline_);
    bindStageTextures(ShaderStage::Compute);
    glDispatchCompute(groupsX, groupsY, groupsZ);
    // Direct3D orders a dispatch's writes before every later use of the resource.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void GlDevice::generateMips(ShaderResourceViewHandle handle) {
    View* view = shaderViews_.get(handle.value);
    Texture* texture = view != nullptr ? textures_.get(view->texture) : nullptr;
    // Only textures created with the generateMips flag are filled; others are left as they are.
    if (texture == nullptr || !texture->desc.generateMips) return;
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glGenerateTextureMipmap(view->name);
}

// Hands out the CPU copy rather than GL memory, so mapping does not wait for the GPU. A buffer
// without staging gives an empty result. The pointer belongs to the buffer, and GL sees the data
// only after unmap.
MappedSubresource GlDevice::mapWriteDiscard(BufferHandle handle) {
    Buffer* buffer = buffers_.get(handle.value);
    if (buffer == nullptr || buffer->staging.empty()) return {};
    return {buffer->staging.data(), buffer->desc.byteWidth};
}

void GlDevice::unmap(BufferHandle handle) {
    Buffer* buffer = buffers_.get(handle.value);
    if (buffer == nullptr || buffer->staging.empty()) return;
    // The whole buffer goes up, so bytes the caller did not write this time carry their earlier
    // staging values.
    glNamedBufferSubData(buffer->name, 0, buffer->desc.byteWidth, buffer->staging.data());
}

MappedSubresource GlDevice::mapWriteDiscard(TextureHandle handle) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || texture->staging.empty()) return {};
    // The row pitch has no padding: 3 texels of 4 bytes give 12. Callers must step rows by it, as
    // unmap reads them that way.
    return {texture->staging.data(), texture->desc.width * texture->format.bytesPerTexel};
}

void GlDevice::unmap(TextureHandle handle) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || texture->staging.empty()) return;
    // GL's default alignment of 4 would take rows of 3 one-byte texels as 4 bytes apart and skew
    // the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture->name, 0, 0, 0, static_cast<GLsizei>(texture->desc.width),
                        static_cast<GLsizei>(texture->desc.height), texture->format.format, texture->format.type,
                        texture->staging.data());
}

bool GlDevice::readTexture(TextureHandle handle, std::uint32_t mipLevel, void* out, std::size_t outBytes) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || out == nullptr || mipLevel >= texture->levels) return false;
    // Each level halves the size but never goes below 1: level 7 of a 256 x 64 texture is 2 x 1,
    // which needs 8 bytes at 4 bytes per texel.
    std::size_t width = std::max<std::uint32_t>(texture->desc.width >> mipLevel, 1);
    std::size_t height = std::max<std::uint32_t>(texture->desc.height >> mipLevel, 1);
    std::size_t bytes = width * height * texture->format.bytesPerTexel;
    // A larger buffer is fine; the texels fill its start, with no padding between rows.
    if (outBytes < bytes) return false;
    // Makes earlier shader writes to the texture visible to the read.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    clearGlErrors();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture->name, static_cast<GLint>(mipLevel), texture->format.format, texture->format.type,
                      static_cast<GLsizei>(bytes), out);
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::finish() { glFinish(); }

void GlDevice::present(std::uint32_t syncInterval) {
    if (!context_->hasWindow()) {
        // No swap follows to push the queued commands out. Unlike finish, this does not wait for
        // them.
        glFlush();
        return;
    }
    std::uint32_t windowWidth = 0, windowHeight = 0;
    context_->drawableSize(windowWidth, windowHeight);
    // Row 0 of the back buffer is its top. The destination's y runs from windowHeight down to 0,
    // so row 0 lands on the window's top edge. Equal sizes copy texel for texel with GL_NEAREST; a
    // 1280 x 720 picture in a 1920 x 1080 window is stretched with GL_LINEAR.
    GLuint source = framebufferFor(&backBufferView_.value, 1, 0);
    // The window's origin is at the bottom: turn the picture over on the way.
    glBlitNamedFramebuffer(source, 0, 0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0,
                           static_cast<GLint>(windowHeight), static_cast<GLint>(windowWidth), 0, GL_COLOR_BUFFER_BIT,
                           windowWidth == width_ && windowHeight == height_ ? GL_NEAREST : GL_LINEAR);
    context_->swapBuffers(syncInterval);
}

}  // namespace vexa::platform::gl
