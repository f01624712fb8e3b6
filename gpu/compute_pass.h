#pragma once
// A compute-stage program that binds its output target by name, remembers the target's
// size and dispatches just enough thread groups to cover it.
#include <cstdint>

#include "gpu/shader_program.h"

namespace vexa {

class ComputeTarget;

class ComputePass : public ShaderProgram {
public:
    using ShaderProgram::ShaderProgram;

    bool compile(const char* text, std::uint32_t length, const char* entryPoint) override;
    void release() override;
    void swapCompiled(ShaderProgram& other) override;
    void bind() override {}  // the dispatch binds
    void setSampler(const char* name, const Sampler* sampler) override;
    void setResource(const char* name, platform::ShaderResourceViewHandle view) override;

    // Binds the target's unordered-access view under `name` and records its size; null
    // unbinds and sets the size to 0. An unknown name changes nothing.
    void setOutput(const char* name, const ComputeTarget* target);
    void dispatch();

    // Groups along one axis: the quotient of size and group size rounded up, 0 for a
    // group size of 0 (a program that did not compile).
    static std::uint32_t groupCount(std::uint32_t size, std::uint32_t groupSize);
    void groupCounts(std::uint32_t counts[3]) const;

    std::uint32_t outputWidth() const { return outputWidth_; }
    std::uint32_t outputHeight() const { return outputHeight_; }
    std::uint32_t outputDepth() const { return outputDepth_; }
    std::uint32_t groupSizeX() const { return groupSize_[0]; }
    std::uint32_t groupSizeY() const { return groupSize_[1]; }
    std::uint32_t groupSizeZ() const { return groupSize_[2]; }

private:
    std::uint32_t outputWidth_ = 0;
    std::uint32_t outputHeight_ = 0;
    std::uint32_t outputDepth_ = 0;
    std::uint32_t groupSize_[3] = {0, 0, 0};
};

}  // namespace vexa
