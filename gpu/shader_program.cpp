/*
 * Compiles a shader for one stage and feeds it constants, textures and samplers by name, using the
 * reflection that the compile returns. Constants take a delayed path: setters write into a CPU
 * shadow and mark it dirty, and bind uploads the shadow before setting the shader and its buffer.
 * Textures and samplers go straight to the stage's slots on the device and are not kept in the
 * program. Every failed lookup is passed to strict_names, then ignored.
 */
#include "gpu/shader_program.h"

#include <algorithm>
#include <cstring>

#include "gpu/graphics_device.h"
#include "gpu/sampler.h"
#include "gpu/strict_names.h"
#include "gpu/texture.h"

namespace vexa {

using platform::ResourceKind;
using platform::ShaderStage;

ShaderProgram::~ShaderProgram() { ShaderProgram::release(); }

// The base class belongs to no stage, so its compile fails and these calls do nothing; the stage
// classes override all four.
bool ShaderProgram::compile(const char*, std::uint32_t, const char*) { return false; }
void ShaderProgram::bind() {}
void ShaderProgram::setSampler(const char*, const Sampler*) {}
void ShaderProgram::setResource(const char*, platform::ShaderResourceViewHandle) {}

// Returns the program to its empty state, in which name lookups fail and setters change nothing.
// The compile log survives. Without a device the handles are only forgotten.
void ShaderProgram::release() {
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu != nullptr && constantBuffer_) gpu->release(constantBuffer_);
    constantBuffer_ = {};
    shadow_.clear();
    shadow_.shrink_to_fit();
    size_ = 0;
    reflection_ = platform::ShaderReflection{};
    hasReflection_ = false;
    if (gpu != nullptr && shader_) gpu->release(shader_);
    shader_ = {};
}

// The shadow travels with its reflection and buffer because variable offsets only make sense for
// the text they came from. Both sides become dirty so that each next bind uploads the shadow it
// now holds.
void ShaderProgram::swapCompiled(ShaderProgram& other) {
    std::swap(reflection_, other.reflection_);
    std::swap(hasReflection_, other.hasReflection_);
    std::swap(shader_, other.shader_);
    std::swap(constantBuffer_, other.constantBuffer_);
    std::swap(shadow_, other.shadow_);
    std::swap(size_, other.size_);
    std::swap(compileLog_, other.compileLog_);
    dirty_ = other.dirty_ = true;
}

bool ShaderProgram::compileStage(const char* text, std::uint32_t length, const char* entryPoint, ShaderStage stage) {
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu == nullptr || text == nullptr || entryPoint == nullptr) return false;
    // The old shader is gone before the new text is tried, so a failed compile leaves the program
    // empty. To keep the old one until the new one works, compile into a second program and call
    // swapCompiled.
    release();  // a second compile replaces the first
    dirty_ = true;
    if (length == ZeroTerminated) length = static_cast<std::uint32_t>(std::strlen(text));
    platform::ShaderSource source{text, length, entryPoint, stage};
    platform::ShaderReflection reflection;
    // The log goes directly into the member, which keeps the messages available after the early
    // return below.
    shader_ = gpu->compileShader(source, reflection, &compileLog_);
    if (!shader_) return false;
    reflection_ = std::move(reflection);
    hasReflection_ = true;
    strict_names::declare(reflection_);
    // A program without constants is still a success; size_ stays 0, and that makes setValue and
    // upload skip their work.
    if (reflection_.constantBuffers.empty()) return true;
    size_ = reflection_.constantBuffers[0].size;
    if (size_ == 0) return true;
    // Zero filling gives variables that are never set a defined value, and the same bytes serve as
    // the buffer's first contents.
    shadow_.assign(size_, 0);
    platform::BufferDesc desc;
    desc.byteWidth = size_;
    desc.usage = platform::Usage::Dynamic;
    desc.bindFlags = platform::BindConstantBuffer;
    desc.cpuWrite = true;
    constantBuffer_ = gpu->createBuffer(desc, shadow_.data());
    return static_cast<bool>(constantBuffer_);
}

namespace {

strict_names::Kind strictKind(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Sampler: return strict_names::Kind::Sampler;
    case ResourceKind::UnorderedAccess: return strict_names::Kind::Output;
    default: return strict_names::Kind::Texture;
    }
}

}  // namespace

bool ShaderProgram::findSlot(const char* name, ResourceKind kind, std::uint32_t& slot) const {
    const platform::ShaderReflection::Binding* binding = hasReflection_ ? reflection_.findBinding(name) : nullptr;
    // The kind has to match as well as the name: a texture's name passed to setSampler counts as
    // missing.
    if (binding == nullptr || binding->kind != kind) {
        strict_names::noteMissing(strictKind(kind), name);
        return false;
    }
    slot = binding->slot;
    return true;
}

void ShaderProgram::setValue(const char* name, const void* data, std::uint32_t byteCount) {
    if (data == nullptr) return;
    // The size test comes first so that buffer 0 is not searched when the program has no
    // constants.
    const platform::ShaderReflection::Variable* variable = size_ != 0 ? reflection_.findVariable(0, name) : nullptr;
    if (variable == nullptr) strict_names::noteMissing(strict_names::Kind::Constant, name);
    // An offset at or past the end must stop here, since the unsigned subtraction below would
    // otherwise wrap to a huge count.
    if (variable == nullptr || variable->offset >= size_) return;
    // A write never runs past the end of the shadow copy.
    std::uint32_t bytes = std::min(byteCount, size_ - variable->offset);
    // With a 64-byte buffer and a variable at offset 56, setFloat4 asks for 16 bytes and min(16,
    // 64 - 56) copies 8.
    std::memcpy(shadow_.data() + variable->offset, data, bytes);
    dirty_ = true;
}

// An HLSL bool fills four bytes in a constant buffer, so the value is widened before it is copied.
void ShaderProgram::setBool(const char* name, bool value) {
    std::int32_t stored = value ? 1 : 0;
    setValue(name, &stored, 4);
}
void ShaderProgram::setFloat(const char* name, float value) { setValue(name, &value, 4); }
void ShaderProgram::setFloat2(const char* name, const float value[2]) { setValue(name, value, 8); }
void ShaderProgram::setFloat3(const char* name, const float value[3]) { setValue(name, value, 12); }
void ShaderProgram::setFloat4(const char* name, const float value[4]) { setValue(name, value, 16); }
void ShaderProgram::setFloat2(const char* name, float x, float y) {
    const float value[2] = {x, y};
    setValue(name, value, 8);
}
void ShaderProgram::setFloat3(const char* name, float x, float y, float z) {
    const float value[3] = {x, y, z};
    setValue(name, value, 12);
}
void ShaderProgram::setFloat4(const char* name, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    setValue(name, value, 16);
}
void ShaderProgram::setMatrix(const char* name, const float matrix[16]) { setValue(name, matrix, 64); }

void ShaderProgram::setTexture(const char* name, const ResourceViews* texture) {
    setResource(name, texture != nullptr ? texture->shaderResourceView() : platform::ShaderResourceViewHandle{});
}

void ShaderProgram::upload() {
    if (!dirty_) return;
    platform::GpuDevice* gpu = owner_.gpu();
    if (size_ != 0 && gpu != nullptr && constantBuffer_) {
        // Discarding gives up the buffer's old contents, so the whole shadow is copied even when a
        // single variable changed.
        platform::MappedSubresource mapped = gpu->mapWriteDiscard(constantBuffer_);
        if (mapped.data != nullptr) {  // a failed map skips the copy
            std::memcpy(mapped.data, shadow_.data(), size_);
            gpu->unmap(constantBuffer_);
        }
    }
    dirty_ = false;
}

// Uploading first lets the next draw see every value set so far. A constant set after bind stays
// in the shadow until another bind or upload.
void ShaderProgram::bindStage(ShaderStage stage) {
    upload();
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu == nullptr) return;
    gpu->setShader(stage, shader_);
    gpu->setConstantBuffer(stage, 0, constantBuffer_);
}

// The sampler lands in a device slot shared by all programs of the stage, so a later program that
// uses the same slot replaces it.
void ShaderProgram::setSamplerOn(ShaderStage stage, const char* name, const Sampler* sampler) {
    std::uint32_t slot = 0;
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu == nullptr || !findSlot(name, ResourceKind::Sampler, slot)) return;
    // Every stage takes a null sampler: the slot then reads with the default sampler.
    gpu->setSampler(stage, slot, sampler != nullptr ? sampler->state() : platform::SamplerHandle{});
}

void ShaderProgram::setResourceOn(ShaderStage stage, const char* name, platform::ShaderResourceViewHandle view) {
    std::uint32_t slot = 0;
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu == nullptr || !findSlot(name, ResourceKind::Texture, slot)) return;
    gpu->setShaderResource(stage, slot, view);
}

// Generates the four overrides of a stage class, which differ only in the stage they pass on to
// the shared helpers.
#define VEXA_STAGE_PROGRAM(Class, Stage)                                                                     \
    bool Class::compile(const char* text, std::uint32_t length, const char* entryPoint) {                    \
        return compileStage(text, length, entryPoint, Stage);                                                \
    }                                                                                                        \
    void Class::bind() { bindStage(Stage); }                                                                 \
    void Class::setSampler(const char* name, const Sampler* sampler) { setSamplerOn(Stage, name, sampler); } \
    void Class::setResource(const char* name, platform::ShaderResourceViewHandle view) {                     \
        setResourceOn(Stage, name, view);                                                                    \
    }

VEXA_STAGE_PROGRAM(VertexProgram, ShaderStage::Vertex)
VEXA_STAGE_PROGRAM(GeometryProgram, ShaderStage::Geometry)
VEXA_STAGE_PROGRAM(PixelProgram, ShaderStage::Pixel)

#undef VEXA_STAGE_PROGRAM

}  // namespace vexa
