/*
 * Runs a compute program over one output target. compile() takes the thread-group size from
 * reflection, setOutput() records the target's extent, and dispatch() divides the one by the other
 * to get its group counts. Both must therefore come before dispatch(); while either is missing,
 * the counts are 0.
 */
#include "gpu/compute_pass.h"

#include <utility>

#include "gpu/graphics_device.h"
#include "gpu/texture.h"
#include "runtime/math.h"

namespace vexa {

using platform::ShaderStage;

bool ComputePass::compile(const char* text, std::uint32_t length, const char* entryPoint) {
    bool compiled = compileStage(text, length, entryPoint, ShaderStage::Compute);
    if (hasReflection_)
        for (int axis = 0; axis < 3; ++axis) groupSize_[axis] = reflection_.threadGroupSize[axis];
    return compiled;
}

void ComputePass::swapCompiled(ShaderProgram& other) {
    ShaderProgram::swapCompiled(other);
    // Group sizes describe the compiled code, so they move with it, while the recorded output
    // extent stays with each pass. If `other` is not a ComputePass, only the base part is
    // exchanged.
    if (auto* pass = dynamic_cast<ComputePass*>(&other))
        for (int axis = 0; axis < 3; ++axis) std::swap(groupSize_[axis], pass->groupSize_[axis]);
}

void ComputePass::release() {
    ShaderProgram::release();
    for (std::uint32_t& size : groupSize_) size = 0;
}

void ComputePass::setSampler(const char* name, const Sampler* sampler) {
    setSamplerOn(ShaderStage::Compute, name, sampler);
}

void ComputePass::setResource(const char* name, platform::ShaderResourceViewHandle view) {
    setResourceOn(ShaderStage::Compute, name, view);
}

void ComputePass::setOutput(const char* name, const ComputeTarget* target) {
    std::uint32_t slot = 0;
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu == nullptr || !findSlot(name, platform::ResourceKind::UnorderedAccess, slot)) return;
    gpu->setUnorderedAccessView(slot, target != nullptr ? target->unorderedAccessView()
                                                        : platform::UnorderedAccessViewHandle{});
    // With several outputs, the last one set decides the extent that dispatch() covers.
    outputWidth_ = target != nullptr ? target->width() : 0;
    outputHeight_ = target != nullptr ? target->height() : 0;
    outputDepth_ = target != nullptr ? target->depth() : 0;
    // Programs built for compilers without RWTexture2D::GetDimensions read the size here.
    if (reflection_.findVariable(0, "uOutputSize") != nullptr) {
        const std::uint32_t size[2] = {outputWidth_, outputHeight_};
        setValue("uOutputSize", size, sizeof size);
    }
}

std::uint32_t ComputePass::groupCount(std::uint32_t size, std::uint32_t groupSize) {
    if (groupSize == 0) return 0;
    // A partly filled group still has to run: 1080 rows in groups of 16 give 67.5, so 68 groups,
    // while 1920 in groups of 8 stay at 240.
    float quotient = static_cast<float>(size) / static_cast<float>(groupSize);
    return static_cast<std::uint32_t>(roundUp(quotient));
}

void ComputePass::groupCounts(std::uint32_t counts[3]) const {
    counts[0] = groupCount(outputWidth_, groupSize_[0]);
    counts[1] = groupCount(outputHeight_, groupSize_[1]);
    counts[2] = groupCount(outputDepth_, groupSize_[2]);
}

void ComputePass::dispatch() {
    upload();
    platform::GpuDevice* gpu = owner_.gpu();
    if (gpu == nullptr) return;
    // The output view went to the device in setOutput(), so only the constants and the shader are
    // bound here. Another pass that sets the same output slot in between replaces that view.
    gpu->setConstantBuffer(ShaderStage::Compute, 0, constantBuffer_);
    gpu->setShader(ShaderStage::Compute, shader_);
    std::uint32_t counts[3];
    groupCounts(counts);
    gpu->dispatch(counts[0], counts[1], counts[2]);
}

}  // namespace vexa
