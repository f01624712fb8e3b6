// Resource creation and release of the OpenGL backend.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/gl/driver_hint.h"
#include "platform/gl/gl_device.h"

namespace vexa::platform::gl {

// Each row gives the internal format, the pixel format and type for uploads, the bytes per texel
// and the component count. The three 24/8 depth formats share one row, so a texture declared
// typeless gets the same storage as a depth one. Formats not listed come back with a zero internal
// format, which createTexture2D takes as unsupported.
GlFormat glFormatOf(Format format) {
    switch (format) {
    case Format::R32G32B32A32Float: return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 4};
    case Format::R32G32B32Float: return {GL_RGB32F, GL_RGB, GL_FLOAT, 12, 3};
    case Format::R32G32Float: return {GL_RG32F, GL_RG, GL_FLOAT, 8, 2};
    case Format::R8G8B8A8Unorm: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4};
    case Format::R32Float: return {GL_R32F, GL_RED, GL_FLOAT, 4, 1};
    case Format::R32Uint: return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, 1};
    case Format::R24G8Typeless:
    case Format::D24UnormS8Uint:
    case Format::R24UnormX8Typeless: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 2};
    default: return {};
    }
}

// Empties the error queue so that a later glGetError speaks only for the calls made since. The
// limit of 16 stops the loop from spinning forever if the driver keeps reporting an error, as it
// may without a usable context.
void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

namespace {

// Counts the levels down to 1x1 by halving the larger side. For 640x480 the size goes 640, 320,
// 160, 80, 40, 20, 10, 5, 2, 1, which gives 10 levels. A size of 1 gives one level.
std::uint32_t fullChain(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    for (std::uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

GLenum addressOf(AddressMode mode) {
    switch (mode) {
    case AddressMode::Wrap: return GL_REPEAT;
    case AddressMode::Mirror: return GL_MIRRORED_REPEAT;
    case AddressMode::Border: return GL_CLAMP_TO_BORDER;
    case AddressMode::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_CLAMP_TO_EDGE;
    }
}

GLenum stageShaderType(ShaderStage stage) {
    switch (stage) {
    case ShaderStage::Vertex: return GL_VERTEX_SHADER;
    case ShaderStage::Geometry: return GL_GEOMETRY_SHADER;
    case ShaderStage::Pixel: return GL_FRAGMENT_SHADER;
    case ShaderStage::Compute: return GL_COMPUTE_SHADER;
    }
    // Reached only by a value outside the enumeration; the switch has no default.
    return GL_VERTEX_SHADER;
}

// The length GL reports includes the terminating zero, so the string is cut back at the first zero
// afterwards. At least one byte is kept so that there is a terminator to find even when the log is
// empty.
std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

}  // namespace

GlDevice::GlDevice(std::unique_ptr<GlContext> context, std::uint32_t width, std::uint32_t height)
    : context_(std::move(context)), width_(width), height_(height) {
    const char* log = std::getenv("VEXA_SHADER_LOG");
    // Logging is off when the variable is unset, empty or starts with the character 0, so "1"
    // turns it on and "0" leaves it off.
    shaderLogging_ = log != nullptr && log[0] != '\0' && log[0] != '0';
}

// GL names are deleted in the body because context_ is a member and is destroyed only after the
// body ends. Render target, depth and unordered access views are not walked, since they borrow the
// name of their texture; a shader view is deleted only if it owns its name.
GlDevice::~GlDevice() {
    textures_.forEach([](Texture& t) { glDeleteTextures(1, &t.name); });
    shaderViews_.forEach([](View& v) {
        if (v.ownsName) glDeleteTextures(1, &v.name);
    });
    buffers_.forEach([](Buffer& b) { glDeleteBuffers(1, &b.name); });
    shaders_.forEach([](Shader& s) { glDeleteProgram(s.program); });
    layouts_.forEach([](InputLayout& l) { glDeleteVertexArrays(1, &l.vertexArray); });
    samplers_.forEach([](GLuint& s) { glDeleteSamplers(1, &s); });
    for (Framebuffer& framebuffer : framebuffers_) glDeleteFramebuffers(1, &framebuffer.name);
    glDeleteProgramPipelines(1, &graphicsPipeline_);
    glDeleteProgramPipelines(1, &computePipeline_);
    glDeleteSamplers(1, &defaultSampler_);
    glDeleteVertexArrays(1, &emptyVertexArray_);
    glDeleteTextures(1, &zeroTexture_);
}

namespace {

void GLAPIENTRY printDebugMessage(GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
    std::fprintf(stderr, "GL: %s\n", message);
}

}  // namespace

// glGetString returns null on an error, and a std::string must not be built from null.
std::string GlDevice::rendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Must run once with the context current, before any resource is made. The version test comes
// first because the glCreate* and glTexture* calls below need the direct state access of OpenGL
// 4.5.
bool GlDevice::initialise(std::string& error) {
    if (epoxy_gl_version() < 45) {
        error = std::string("OpenGL 4.5 is not available") + kGlDriverHint;
        return false;
    }
    // Framebuffers are made on the first draw into each set of targets; room for them
    // is kept from the start so a frame allocates nothing on the C++ side.
    framebuffers_.reserve(64);
    glCreateProgramPipelines(1, &graphicsPipeline_);
    glCreateProgramPipelines(1, &computePipeline_);
    glCreateVertexArrays(1, &emptyVertexArray_);
    defaultSampler_ = 0;
    glCreateSamplers(1, &defaultSampler_);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(defaultSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(defaultSampler_, axis, GL_CLAMP_TO_EDGE);
    // A single RGBA32F texel of zeros, alpha included.
    const float zero[4] = {0, 0, 0, 0};
    glCreateTextures(GL_TEXTURE_2D, 1, &zeroTexture_);
    glTextureStorage2D(zeroTexture_, 1, GL_RGBA32F, 1, 1);
    glTextureSubImage2D(zeroTexture_, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, zero);
    const char* debug = std::getenv("VEXA_GL_DEBUG");
    if (debug != nullptr && debug[0] != '\0' && debug[0] != '0') {
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous output makes the driver call printDebugMessage inside the GL call that
        // caused the message, so a breakpoint there shows the offending caller on the stack.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(printDebugMessage, nullptr);
    }
    applyDefaultState();

    TextureDesc back;
    back.width = width_;
    back.height = height_;
    back.format = Format::R8G8B8A8Unorm;
    // createRenderTargetView refuses a texture without the render target flag, and
    // createShaderResourceView one without the shader resource flag, so the back buffer needs both
    // to be drawn into and sampled.
    back.bindFlags = BindShaderResource | BindRenderTarget;
    backBuffer_ = createTexture2D(back, nullptr);
    backBufferView_ = createRenderTargetView(backBuffer_, {Format::R8G8B8A8Unorm, 0});
    // If the texture could not be made, the view creation does not find it and returns an empty
    // handle too, so this one test covers both steps.
    if (!backBufferView_) {
        error = "cannot create the back buffer";
        return false;
    }
    return true;
}

void GlDevice::logMessages(const std::string& messages) const {
    // The text goes through "%s" because compiler messages and shader source may contain percent
    // signs.
    if (shaderLogging_ && !messages.empty()) std::fprintf(stderr, "%s", messages.c_str());
}

// Returns an empty handle for an unsupported format, a zero size or storage the driver refuses.
// Storage is immutable: size, format and level count are fixed here, which is also what
// glTextureView requires when createShaderResourceView makes a view of part of the chain.
TextureHandle GlDevice::createTexture2D(const TextureDesc& desc, const SubresourceData* initial) {
    Texture texture;
    texture.desc = desc;
    texture.format = glFormatOf(desc.format);
    if (texture.format.internalFormat == 0 || desc.width == 0 || desc.height == 0) return {};
    // Zero levels asks for the whole chain, so the resolved count is kept in texture.levels; the
    // view functions check against that and not against desc.mipLevels.
    texture.levels = desc.mipLevels == 0 ? fullChain(desc.width, desc.height) : desc.mipLevels;
    clearGlErrors();
    glCreateTextures(GL_TEXTURE_2D, 1, &texture.name);
    glTextureStorage2D(texture.name, static_cast<GLsizei>(texture.levels), texture.format.internalFormat,
                       static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture.name);
        return {};
    }
    if (texture.format.format == GL_DEPTH_STENCIL)
        glTextureParameteri(texture.name, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    if (initial != nullptr && initial->data != nullptr) {
        // The pitch is in bytes, but GL wants the row length in texels. An RGBA8 image 100 texels
        // wide with a pitch of 512 gives a row length of 128, so 28 texels are skipped after each
        // row. A pitch of zero means tightly packed rows.
        std::uint32_t pitch = initial->rowPitch != 0 ? initial->rowPitch : desc.width * texture.format.bytesPerTexel;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / texture.format.bytesPerTexel));
        // Initial data fills level 0 only.
        glTextureSubImage2D(texture.name, 0, 0, 0, static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height),
                            texture.format.format, texture.format.type, initial->data);
        // Pixel store state belongs to the context, so a row length left behind would skew later
        // uploads that expect packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    if (desc.usage == Usage::Dynamic)
        texture.staging.resize(static_cast<std::size_t>(desc.width) * desc.height * texture.format.bytesPerTexel);
    return {textures_.add(std::move(texture))};
}

// The view takes the texture's own format. When it covers the full chain it shares the texture's
// name; otherwise it gets a name of its own, which ownsName marks for deletion on release.
ShaderResourceViewHandle GlDevice::createShaderResourceView(TextureHandle handle, const ShaderResourceViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindShaderResource)) return {};
    // This test must come before the subtraction below, which would wrap around for a level past
    // the end of the chain.
    if (desc.mostDetailedMip >= texture->levels) return {};
    // Limits the request to the levels that remain. With 10 levels, starting at 3 and asking for
    // 0xFFFFFFFF gives 7.
    std::uint32_t levels = std::min(desc.mipLevels, texture->levels - desc.mostDetailedMip);
    View view;
    view.texture = handle.value;
    view.level = desc.mostDetailedMip;
    view.internalFormat = texture->format.internalFormat;
    if (desc.mostDetailedMip == 0 && levels == texture->levels) {
        view.name = texture->name;
    } else {
        // A subset of the mip chain needs a texture view of its own.
        glGenTextures(1, &view.name);
        glTextureView(view.name, GL_TEXTURE_2D, texture->name, texture->format.internalFormat, desc.mostDetailedMip,
                      levels, 0, 1);
        // The sampling mode belongs to each texture object, so the view has to be told to return
        // depth as well.
        if (texture->format.format == GL_DEPTH_STENCIL)
            glTextureParameteri(view.name, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
        view.ownsName = true;
    }
    return {shaderViews_.add(view)};
}

// No GL object is made. The view records the texture handle, so forgetFramebuffers can match it,
// together with the borrowed name (hence false for ownership) and the mip level.
RenderTargetViewHandle GlDevice::createRenderTargetView(TextureHandle handle, const TargetViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindRenderTarget) || desc.mipSlice >= texture->levels)
        return {};
    return {targetViews_.add({handle.value, texture->name, false, desc.mipSlice, texture->format.internalFormat})};
}

UnorderedAccessViewHandle GlDevice::createUnorderedAccessView(TextureHandle handle, const TargetViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindUnorderedAccess) || desc.mipSlice >= texture->levels)
        return {};
    return {accessViews_.add({handle.value, texture->name, false, desc.mipSlice, texture->format.internalFormat})};
}

// Checks the format as well as the bind flag, because only the 24/8 formats from glFormatOf carry
// a depth part.
DepthStencilViewHandle GlDevice::createDepthStencilView(TextureHandle handle, const TargetViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindDepthStencil) ||
        texture->format.format != GL_DEPTH_STENCIL || desc.mipSlice >= texture->levels)
        return {};
    return {depthViews_.add({handle.value, texture->name, false, desc.mipSlice, texture->format.internalFormat})};
}

// A zero width is turned away first, since GL refuses storage of that size. The storage is
// immutable, so its width cannot change later.
BufferHandle GlDevice::createBuffer(const BufferDesc& desc, const void* initial) {
    if (desc.byteWidth == 0) return {};
    Buffer buffer;
    buffer.desc = desc;
    clearGlErrors();
    glCreateBuffers(1, &buffer.name);
    // Without this bit GL refuses glNamedBufferSubData on the buffer, so only dynamic buffers can
    // be updated that way.
    GLbitfield flags = desc.usage == Usage::Dynamic ? GL_DYNAMIC_STORAGE_BIT : 0;
    glNamedBufferStorage(buffer.name, desc.byteWidth, initial, flags);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffer.name);
        return {};
    }
    if (desc.usage == Usage::Dynamic) {
        buffer.staging.resize(desc.byteWidth);
        // The CPU copy starts out equal to the GL contents, so bytes that are not rewritten keep
        // their initial values.
        if (initial != nullptr) std::memcpy(buffer.staging.data(), initial, desc.byteWidth);
    }
    return {buffers_.add(std::move(buffer))};
}

// Runs the source through compileHlsl and hands the GLSL to the driver as a separable program
// holding one stage, the kind a program pipeline can combine with others. The reflection is
// cleared first and filled only on success. The log reaches the caller through messages whether or
// not the compile worked.
ShaderHandle GlDevice::compileShader(const ShaderSource& source, ShaderReflection& reflection, std::string* messages) {
    reflection = ShaderReflection{};
    CompiledStage compiled;
    std::string log;
    bool ok = compileHlsl(source, compiled, log);
    GLuint program = 0;
    if (ok) {
        const char* text = compiled.glsl.c_str();
        program = glCreateShaderProgramv(stageShaderType(source.stage), 1, &text);
        GLint linked = GL_FALSE;
        if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // The log must be read before the failure branch deletes the program.
        if (program != 0) log += programLog(program);
        if (linked != GL_TRUE) {
            if (shaderLogging_) log += "generated GLSL:\n" + compiled.glsl;
            // A program of 0 lands here too, as linked is still false; glDeleteProgram ignores 0.
            glDeleteProgram(program);
            ok = false;
        }
    }
    logMessages(log);
    if (messages != nullptr) *messages = log;
    if (!ok) return {};
    reflection = std::move(compiled.reflection);
    Shader shader{program, source.stage, std::move(compiled.samplers), std::move(compiled.inputs)};
    return {shaders_.add(std::move(shader))};
}

// Matches the elements to the inputs that compileHlsl recorded for the vertex shader, so the
// result fits the attribute locations of that shader. Elements the shader does not read are
// ignored.
InputLayoutHandle GlDevice::createInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                              ShaderHandle vertexShader) {
    Shader* shader = shaders_.get(vertexShader.value);
    if (shader == nullptr || shader->stage != ShaderStage::Vertex || (count != 0 && elements == nullptr)) return {};
    std::vector<std::uint32_t> offsets(count);
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // An explicit offset restarts the running position; an appended element follows the one
        // before it. A float3 then a float2, both appended, land at 0 and 12, and the next would
        // start at 20.
        if (elements[i].alignedByteOffset != AppendAlignedElement) offset = elements[i].alignedByteOffset;
        offsets[i] = offset;
        offset += glFormatOf(elements[i].format).bytesPerTexel;
    }
    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    for (const VertexInput& input : shader->inputs) {
        // The value count stands for "not found", and the inner loop stops at the first match.
        // Case is ignored because splitSemantic upper-cases the shader's names while the element
        // names come as the caller wrote them.
        std::uint32_t found = count;
        for (std::uint32_t i = 0; i < count && found == count; ++i)
            if (elements[i].semanticName != nullptr &&
                strcasecmp(elements[i].semanticName, input.semantic.c_str()) == 0 &&
                elements[i].semanticIndex == input.semanticIndex)
                found = i;
        GlFormat format = found < count ? glFormatOf(elements[found].format) : GlFormat{};
        // A missing input has a default GlFormat, whose type is not GL_FLOAT, so one test catches
        // it together with integer and byte formats.
        if (format.type != GL_FLOAT) {  // Direct3D rejects a layout that misses an input too
            glDeleteVertexArrays(1, &vertexArray);
            return {};
        }
        glEnableVertexArrayAttrib(vertexArray, input.location);
        glVertexArrayAttribFormat(vertexArray, input.location, static_cast<GLint>(format.components), GL_FLOAT,
                                  GL_FALSE, offsets[found]);
        // Every attribute reads from binding 0, so one vertex buffer feeds the whole layout.
        glVertexArrayAttribBinding(vertexArray, input.location, 0);
    }
    return {layouts_.add({vertexArray})};
}

SamplerHandle GlDevice::createSampler(const SamplerDesc& desc) {
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    // Trilinear filtering is the starting point. Anisotropic keeps it and adds the anisotropy
    // limit below.
    GLenum minFilter = GL_LINEAR_MIPMAP_LINEAR, magFilter = GL_LINEAR;
    if (desc.filter == Filter::MinMagMipPoint) minFilter = GL_NEAREST_MIPMAP_NEAREST, magFilter = GL_NEAREST;
    if (desc.filter == Filter::MinMagLinearMipPoint) minFilter = GL_LINEAR_MIPMAP_NEAREST;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressOf(desc.addressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressOf(desc.addressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressOf(desc.addressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, desc.mipLodBias);
    // The level range is held within -1000 to 1000, GL's own defaults, so a maxLod of FLT_MAX
    // becomes 1000.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, std::max(desc.minLod, -1000.0f));
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, std::min(desc.maxLod, 1000.0f));
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, desc.borderColour);
    // GL raises an error for an anisotropy below 1, so 0 is lifted to 1.
    if (desc.filter == Filter::Anisotropic)
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(std::max(desc.maxAnisotropy, 1u)));
    return {samplers_.add(sampler)};
}

// Rasterizer and blend states have no GL object; the pool just keeps the description.
RasterizerStateHandle GlDevice::createRasterizerState(const RasterizerDesc& desc) { return {rasterizers_.add(desc)}; }
BlendStateHandle GlDevice::createBlendState(const BlendDesc& desc) { return {blends_.add(desc)}; }

// Drops the cached framebuffers that use the texture through any of their views. Framebuffers hold
// view handles, not texture handles, so each is looked up in its pool; callers must therefore run
// this before they remove a view, or the match is lost.
void GlDevice::forgetFramebuffers(std::uint32_t textureHandle) {
    auto uses = [&](const Framebuffer& framebuffer) {
        auto refers = [&](std::uint32_t value, HandlePool<View>& pool) {
            View* view = pool.get(value);
            return view != nullptr && view->texture == textureHandle;
        };
        for (std::uint32_t i = 0; i < framebuffer.count; ++i)
            if (refers(framebuffer.colour[i], targetViews_)) return true;
        return refers(framebuffer.depth, depthViews_);
    };
    for (std::size_t i = 0; i < framebuffers_.size();) {
        if (uses(framebuffers_[i])) {
            glDeleteFramebuffers(1, &framebuffers_[i].name);
            // Erasing moves the next entry into position i, so the index advances only when
            // nothing was erased.
            framebuffers_.erase(framebuffers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void GlDevice::release(TextureHandle handle) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr) return;
    forgetFramebuffers(handle.value);
    glDeleteTextures(1, &texture->name);  // views of it keep the storage alive in GL
    textures_.remove(handle.value);
}

void GlDevice::release(ShaderResourceViewHandle handle) {
    View* view = shaderViews_.get(handle.value);
    if (view == nullptr) return;
    if (view->ownsName) glDeleteTextures(1, &view->name);
    shaderViews_.remove(handle.value);
}

void GlDevice::release(RenderTargetViewHandle handle) {
    View* view = targetViews_.get(handle.value);
    if (view == nullptr) return;
    // This drops the framebuffers of every view of the same texture, not just this one. The extra
    // ones are made again when next drawn into.
    forgetFramebuffers(view->texture);
    targetViews_.remove(handle.value);
}

void GlDevice::release(UnorderedAccessViewHandle handle) { accessViews_.remove(handle.value); }

void GlDevice::release(DepthStencilViewHandle handle) {
    View* view = depthViews_.get(handle.value);
    if (view == nullptr) return;
    forgetFramebuffers(view->texture);
    depthViews_.remove(handle.value);
}

void GlDevice::release(BufferHandle handle) {
    Buffer* buffer = buffers_.get(handle.value);
    if (buffer == nullptr) return;
    glDeleteBuffers(1, &buffer->name);
    buffers_.remove(handle.value);
}

void GlDevice::release(InputLayoutHandle handle) {
    InputLayout* layout = layouts_.get(handle.value);
    if (layout == nullptr) return;
    glDeleteVertexArrays(1, &layout->vertexArray);
    layouts_.remove(handle.value);
}

void GlDevice::release(ShaderHandle handle) {
    Shader* shader = shaders_.get(handle.value);
    if (shader == nullptr) return;
    // The shader is taken off its stage while its pool entry still exists, so no stage is left
    // with the handle of a removed shader.
    for (Stage& stage : stages_)
        if (stage.shader == handle) setShader(shader->stage, {});
    glDeleteProgram(shader->program);
    shaders_.remove(handle.value);
}

void GlDevice::release(SamplerHandle handle) {
    GLuint* sampler = samplers_.get(handle.value);
    if (sampler == nullptr) return;
    glDeleteSamplers(1, sampler);
    samplers_.remove(handle.value);
}

void GlDevice::release(RasterizerStateHandle handle) { rasterizers_.remove(handle.value); }
void GlDevice::release(BlendStateHandle handle) { blends_.remove(handle.value); }

}  // namespace vexa::platform::gl
