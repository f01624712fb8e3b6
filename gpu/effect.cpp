#include "gpu/effect.h"

#include <cstring>
#include <string_view>

#include "gpu/graphics_device.h"

namespace vexa {

namespace {

constexpr std::uint32_t matrixBytes = 16 * sizeof(float);
constexpr std::uint32_t instanceTableSlot = 1;

}  // namespace

Effect::Effect(GraphicsDevice& device)
    : device_(device),
      pixelProgram_(device),
      vertexProgram_(device),
      geometryProgram_(device),
      instancedVertexProgram_(device) {}

Effect::~Effect() { release(); }

bool Effect::compile(const char* text, std::uint32_t length, std::uint32_t stageFlags) {
    stageFlags_ = stageFlags;
    if ((stageFlags & EffectPixelStage) && !pixelProgram_.compile(text, length, "ps_main")) return false;
    if ((stageFlags & EffectVertexStage) && !vertexProgram_.compile(text, length, "vs_main")) return false;
    if ((stageFlags & EffectGeometryStage) && !geometryProgram_.compile(text, length, "gs_main")) return false;
    if ((stageFlags & EffectVertexStage) && std::string_view(text, length).find("vs_instanced") != std::string_view::npos)
        compileInstanced(text, length);
    return true;
}

void Effect::compileInstanced(const char* text, std::uint32_t length) {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr || !instancedVertexProgram_.compile(text, length, "vs_instanced")) return;
    const platform::ShaderReflection* reflection = instancedVertexProgram_.reflection();
    if (reflection == nullptr) return;
    const platform::ShaderReflection::ConstantBuffer* table = nullptr;
    for (const auto& buffer : reflection->constantBuffers)
        if (buffer.slot == instanceTableSlot) table = &buffer;
    if (table == nullptr || table->variables.size() != 1 || table->variables[0].name != "matInstanceWorld" ||
        table->size < matrixBytes)
        return;
    platform::BufferDesc desc;
    desc.byteWidth = table->size;
    desc.usage = platform::Usage::Dynamic;
    desc.bindFlags = platform::BindConstantBuffer;
    desc.cpuWrite = true;
    instanceBuffer_ = gpu->createBuffer(desc, nullptr);
    if (instanceBuffer_) instanceCapacity_ = table->size / matrixBytes;
}

bool Effect::setInstanceWorlds(const float* matrices, std::uint32_t count) {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr || count > instanceCapacity_) return false;
    platform::MappedSubresource mapped = gpu->mapWriteDiscard(instanceBuffer_);
    if (mapped.data == nullptr) return false;
    std::memcpy(mapped.data, matrices, static_cast<std::size_t>(count) * matrixBytes);
    gpu->unmap(instanceBuffer_);
    return true;
}

void Effect::applyInstanced() {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr || instanceCapacity_ == 0) return;
    if (stageFlags_ & EffectPixelStage) pixelProgram_.bind();
    instancedVertexProgram_.bind();
    gpu->setConstantBuffer(platform::ShaderStage::Vertex, instanceTableSlot, instanceBuffer_);
    gpu->setShader(platform::ShaderStage::Geometry, platform::ShaderHandle{});
}

void Effect::apply() {
    if (stageFlags_ & EffectPixelStage) pixelProgram_.bind();
    if (stageFlags_ & EffectVertexStage) vertexProgram_.bind();
    if (stageFlags_ & EffectGeometryStage) {
        geometryProgram_.bind();
    } else if (platform::GpuDevice* gpu = device_.gpu()) {
        gpu->setShader(platform::ShaderStage::Geometry, platform::ShaderHandle{});
    }
}

void Effect::release() {
    pixelProgram_.release();
    vertexProgram_.release();
    geometryProgram_.release();
    instancedVertexProgram_.release();
    if (platform::GpuDevice* gpu = device_.gpu(); gpu != nullptr && instanceBuffer_) gpu->release(instanceBuffer_);
    instanceBuffer_ = {};
    instanceCapacity_ = 0;
}

template <typename Call>
void Effect::forEachStage(Call call) {
    if (stageFlags_ & EffectPixelStage) call(static_cast<ShaderProgram&>(pixelProgram_));
    if (stageFlags_ & EffectVertexStage) call(static_cast<ShaderProgram&>(vertexProgram_));
    if (stageFlags_ & EffectGeometryStage) call(static_cast<ShaderProgram&>(geometryProgram_));
    if (instanceCapacity_ != 0) call(static_cast<ShaderProgram&>(instancedVertexProgram_));
}

void Effect::setTexture(const char* name, const ResourceViews* texture) {
    forEachStage([&](ShaderProgram& p) { p.setTexture(name, texture); });
}
void Effect::setSampler(const char* name, const Sampler* sampler) {
    forEachStage([&](ShaderProgram& p) { p.setSampler(name, sampler); });
}
void Effect::setBool(const char* name, bool value) {
    forEachStage([&](ShaderProgram& p) { p.setBool(name, value); });
}
void Effect::setFloat(const char* name, float value) {
    forEachStage([&](ShaderProgram& p) { p.setFloat(name, value); });
}
void Effect::setFloat2(const char* name, const float* value) {
    forEachStage([&](ShaderProgram& p) { p.setFloat2(name, value); });
}
void Effect::setFloat3(const char* name, const float* value) {
    forEachStage([&](ShaderProgram& p) { p.setFloat3(name, value); });
}
void Effect::setFloat4(const char* name, const float* value) {
    forEachStage([&](ShaderProgram& p) { p.setFloat4(name, value); });
}
void Effect::setMatrix(const char* name, const float* value) {
    forEachStage([&](ShaderProgram& p) { p.setMatrix(name, value); });
}

}  // namespace vexa
