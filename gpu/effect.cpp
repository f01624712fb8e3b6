/*
 * Treats up to three shader stages as one object, with a stage mask choosing which take part.
 * compile() sets the mask; the setters then pass through forEachStage() to the flagged programs,
 * and apply() binds those same programs. Before a compile the mask is 0, so setters reach nothing
 * and apply() only clears the geometry slot.
 */
#include "gpu/effect.h"

#include <utility>

#include "gpu/graphics_device.h"

namespace vexa {

Effect::Effect(GraphicsDevice& device)
    : device_(device), pixelProgram_(device), vertexProgram_(device), geometryProgram_(device) {}

Effect::~Effect() { release(); }

bool Effect::compile(const char* text, std::uint32_t length, std::uint32_t stageFlags) {
    // Stored before any stage compiles, so after a failure the mask still names every requested
    // stage, including those not reached. With 0x03, a failing pixel stage means the vertex stage
    // is not tried.
    stageFlags_ = stageFlags;
    if ((stageFlags & EffectPixelStage) && !pixelProgram_.compile(text, length, "ps_main")) return false;
    if ((stageFlags & EffectVertexStage) && !vertexProgram_.compile(text, length, "vs_main")) return false;
    if ((stageFlags & EffectGeometryStage) && !geometryProgram_.compile(text, length, "gs_main")) return false;
    return true;
}

std::string Effect::compileLog() const {
    return pixelProgram_.compileLog() + vertexProgram_.compileLog() + geometryProgram_.compileLog();
}

void Effect::swapCompiled(Effect& other) {
    // The mask has to move with the programs, or apply() and the setters would address the stages
    // of the other effect's compile.
    std::swap(stageFlags_, other.stageFlags_);
    pixelProgram_.swapCompiled(other.pixelProgram_);
    vertexProgram_.swapCompiled(other.vertexProgram_);
    geometryProgram_.swapCompiled(other.geometryProgram_);
}

void Effect::apply() {
    // Without a pixel or vertex flag, that slot is left as it was; only the geometry slot is
    // cleared.
    if (stageFlags_ & EffectPixelStage) pixelProgram_.bind();
    if (stageFlags_ & EffectVertexStage) vertexProgram_.bind();
    if (stageFlags_ & EffectGeometryStage) {
        geometryProgram_.bind();
    } else if (platform::GpuDevice* gpu = device_.gpu()) {
        gpu->setShader(platform::ShaderStage::Geometry, platform::ShaderHandle{});
    }
}

// The mask is kept, so the setters still go to the released programs until compile() or
// swapCompiled() changes it.
void Effect::release() {
    pixelProgram_.release();
    vertexProgram_.release();
    geometryProgram_.release();
}

// The cast to the base class gives the callback one parameter type for all three programs. A mask
// of 0x05 calls pixel, then geometry.
template <typename Call>
void Effect::forEachStage(Call call) {
    if (stageFlags_ & EffectPixelStage) call(static_cast<ShaderProgram&>(pixelProgram_));
    if (stageFlags_ & EffectVertexStage) call(static_cast<ShaderProgram&>(vertexProgram_));
    if (stageFlags_ & EffectGeometryStage) call(static_cast<ShaderProgram&>(geometryProgram_));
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
