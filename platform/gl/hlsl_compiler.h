#pragma once
// HLSL at run time: glslang turns one entry point into SPIR-V, SPIRV-Cross turns that into
// GLSL 450 and reflects what the by-name program interface needs. Bindings are rewritten
// so that each stage has its own texture units and uniform-buffer bindings, which lets
// the context keep Direct3D 11's per-stage slots.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics_types.h"

namespace vexa::platform::gl {

// GL texture units and uniform-buffer bindings reserved for each stage.
constexpr std::uint32_t UnitsPerStage = 16;
constexpr std::uint32_t uniformBindingBase(ShaderStage stage) {
    return static_cast<std::uint32_t>(stage) * ConstantBufferSlots;
}
constexpr std::uint32_t textureUnitBase(ShaderStage stage) { return static_cast<std::uint32_t>(stage) * UnitsPerStage; }

// One GLSL sampler2D: the texture of a shader-resource slot read through the sampler of
// a sampler slot (or the default sampler, for reads without one).
struct CombinedSampler {
    std::uint32_t unit = 0;  // relative to textureUnitBase
    std::uint32_t textureSlot = 0;
    std::uint32_t samplerSlot = 0;
    bool hasSampler = false;
};

struct VertexInput {
    std::string semantic;  // upper case, without the index
    std::uint32_t semanticIndex = 0;
    std::uint32_t location = 0;
};

struct CompiledStage {
    std::string glsl;
    ShaderReflection reflection;
    std::vector<CombinedSampler> samplers;
    std::vector<VertexInput> inputs;  // vertex stage only
};

bool compileHlsl(const ShaderSource& source, CompiledStage& out, std::string& messages);

// "TEXCOORD1" -> ("TEXCOORD", 1); the name is upper-cased.
void splitSemantic(const std::string& text, std::string& name, std::uint32_t& index);

}  // namespace vexa::platform::gl
