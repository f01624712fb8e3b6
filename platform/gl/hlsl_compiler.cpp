/*
 * Turns one HLSL shader stage into GLSL 4.50 text plus the tables needed to bind resources to it.
 * compileHlsl runs hlslToSpirv, which parses and links with glslang, and then crossCompile, which
 * edits the SPIR-V through SPIRV-Cross. The edits are decorations for offsets, bindings and
 * locations, so they must all be in place before the text is generated as the last step. The
 * CompiledStage is filled along the way and is complete only when compileHlsl returns true.
 * Varying locations live in a process-wide table behind a mutex, so stages compiled at different
 * times agree on them.
 */
#include "platform/gl/hlsl_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace vexa::platform::gl {
namespace {

constexpr std::uint32_t MaxVaryingLocations = 32;

EShLanguage languageOf(ShaderStage stage) {
    switch (stage) {
    case ShaderStage::Vertex: return EShLangVertex;
    case ShaderStage::Geometry: return EShLangGeometry;
    case ShaderStage::Pixel: return EShLangFragment;
    case ShaderStage::Compute: return EShLangCompute;
    }
    return EShLangVertex;
}

// glslang needs its process-wide setup before the first parse; call_once keeps that to one run
// even when several threads compile at the same time.
void initialiseGlslang() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Varyings meet across separately compiled stages by semantic: every semantic gets one
// location for the life of the process, whichever stage names it first.
std::uint32_t varyingLocation(const std::string& semantic) {
    static std::mutex mutex;
    static std::map<std::string, std::uint32_t> locations;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = locations.find(semantic);
    if (found != locations.end()) return found->second;
    // Entries are never removed, so the table size is the next free number: the first semantic
    // gets 0, the second 1.
    std::uint32_t location = static_cast<std::uint32_t>(locations.size());
    locations.emplace(semantic, location);
    return location;
}

// Makes spellings of one semantic equal: "TexCoord", "TEXCOORD" and "TEXCOORD0" all become
// "TEXCOORD0". Without this, two stages could get different locations for the same varying.
std::string canonicalSemantic(const std::string& text) {
    std::string name;
    std::uint32_t index = 0;
    splitSemantic(text, name, index);
    return name + std::to_string(index);
}

// Rounds up to a multiple of step, which must not be zero: 20 with a step of 16 gives 35 / 16 * 16
// = 32, and 32 stays 32.
std::uint32_t roundTo(std::uint32_t value, std::uint32_t step) { return (value + step - 1) / step * step; }

struct Layout {
    std::uint32_t align = 4;
    std::uint32_t size = 4;
};

// The std140 layout of a block member type; writes the offsets, matrix and array strides
// it chooses back into the module. glslang lays cbuffers out with HLSL packing (a float2
// may follow a float at offset 4), which GLSL cannot declare; std140 offsets keep every
// variable addressable by name, which is all the program interface needs.
Layout layoutStd140(spirv_cross::CompilerGLSL& compiler, std::uint32_t typeId, bool rowMajor);

// Places members one after another, each at the next multiple of its alignment. For float, float2,
// float3, float the offsets are 0, 8, 16 and 28, and the size is 32. Nested structs come back here
// through layoutStd140, so their members are decorated as well.
Layout layoutStruct(spirv_cross::CompilerGLSL& compiler, std::uint32_t typeId) {
    const spirv_cross::SPIRType& type = compiler.get_type(typeId);
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
        bool rowMajor = compiler.has_member_decoration(typeId, i, spv::DecorationRowMajor);
        std::uint32_t memberId = type.member_types[i];
        Layout member = layoutStd140(compiler, memberId, rowMajor);
        offset = roundTo(offset, member.align);
        compiler.set_member_decoration(typeId, i, spv::DecorationOffset, offset);
        const spirv_cross::SPIRType& memberType = compiler.get_type(memberId);
        if (memberType.columns > 1) compiler.set_member_decoration(typeId, i, spv::DecorationMatrixStride, 16);
        offset += member.size;
    }
    // std140 aligns a struct to 16 bytes and pads its size to a multiple of 16.
    return {16, roundTo(offset, 16)};
}

Layout layoutStd140(spirv_cross::CompilerGLSL& compiler, std::uint32_t typeId, bool rowMajor) {
    const spirv_cross::SPIRType& type = compiler.get_type(typeId);
    if (!type.array.empty()) {
        // parent_type is the type with one array dimension removed, so arrays of arrays recurse
        // one dimension at a time. A float[3] has an element size of 4, a stride of 16 and takes
        // 48 bytes.
        Layout element = layoutStd140(compiler, type.parent_type, rowMajor);
        std::uint32_t stride = roundTo(element.size, 16);
        compiler.set_decoration(typeId, spv::DecorationArrayStride, stride);
        // A length that is not a literal has no known value here and is counted as one element.
        std::uint32_t count = type.array_size_literal.back() ? type.array.back() : 1;
        return {16, stride * count};
    }
    if (type.basetype == spirv_cross::SPIRType::Struct) return layoutStruct(compiler, typeId);
    if (type.columns > 1) {
        // Each stored vector takes 16 bytes. With 4 columns of 3 components, column order stores 4
        // vectors (64 bytes) and row order 3 (48 bytes).
        std::uint32_t vectors = rowMajor ? type.vecsize : type.columns;
        return {16, vectors * 16};
    }
    // Types narrower than 32 bits still take 4 bytes; a double takes 8.
    std::uint32_t component = std::max<std::uint32_t>(type.width / 8, 4);
    switch (type.vecsize) {
    case 1: return {component, component};
    case 2: return {2 * component, 2 * component};
    // A three-component vector aligns like four but is only three long, so a following scalar fits
    // in its last 4 bytes.
    case 3: return {4 * component, 3 * component};
    default: return {4 * component, 4 * component};
    }
}

std::uint32_t bindingOf(spirv_cross::CompilerGLSL& compiler, std::uint32_t id) {
    return compiler.get_decoration(id, spv::DecorationBinding);
}

// Resources of one kind take slots 0, 1, ... in the order of their HLSL registers.
std::vector<const spirv_cross::Resource*> inSlotOrder(spirv_cross::CompilerGLSL& compiler,
                                                      const spirv_cross::SmallVector<spirv_cross::Resource>& list) {
    std::vector<const spirv_cross::Resource*> ordered;
    for (const spirv_cross::Resource& resource : list) ordered.push_back(&resource);
    // Gaps between registers close up: buffers at b0 and b3 get slots 0 and 1. The stable sort
    // keeps declaration order for equal bindings. The pointers refer into list, which must outlive
    // the result.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto* a, const auto* b) {
        return bindingOf(compiler, a->id) < bindingOf(compiler, b->id);
    });
    return ordered;
}

// Appends the messages of each phase, including warnings from a successful run. The explicit
// length means the text needs no terminating zero.
bool hlslToSpirv(const ShaderSource& source, std::vector<std::uint32_t>& spirv, std::string& messages) {
    initialiseGlslang();
    EShLanguage language = languageOf(source.stage);
    glslang::TShader shader(language);
    const char* text = source.text;
    int length = static_cast<int>(source.length);
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEntryPoint(source.entryPoint);
    shader.setSourceEntryPoint(source.entryPoint);
    // Makes glslang write the HLSL semantics into the module as decorations; assignVaryings and
    // assignVertexInputs depend on them.
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    auto rules = static_cast<EShMessages>(EShMsgSpvRules | EShMsgReadHlsl);
    bool parsed = shader.parse(GetDefaultResources(), 100, false, rules);
    messages += shader.getInfoLog();
    if (!parsed) return false;
    // The program keeps a pointer to the shader, so it is declared after it and is destroyed
    // first.
    glslang::TProgram program;
    program.addShader(&shader);
    bool linked = program.link(rules) && program.mapIO();
    messages += program.getInfoLog();
    if (!linked || program.getIntermediate(language) == nullptr) return false;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    messages += logger.getAllMessages();
    return !spirv.empty();
}

void reflectConstantBuffers(spirv_cross::CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources,
                            ShaderStage stage, CompiledStage& out) {
    std::uint32_t slot = 0;
    for (const spirv_cross::Resource* resource : inSlotOrder(compiler, resources.uniform_buffers)) {
        // Must come first: the offsets and sizes read below come from the decorations this call
        // writes.
        layoutStruct(compiler, resource->base_type_id);
        const spirv_cross::SPIRType& type = compiler.get_type(resource->base_type_id);
        ShaderReflection::ConstantBuffer buffer;
        buffer.name = compiler.get_name(resource->id);
        // The block variable may have no name of its own; the name of its type is used then.
        if (buffer.name.empty()) buffer.name = compiler.get_name(resource->base_type_id);
        buffer.slot = slot;
        // Whole 16-byte registers, as Direct3D sizes constant buffers.
        buffer.size = type.member_types.empty()
                          ? 0
                          : roundTo(static_cast<std::uint32_t>(compiler.get_declared_struct_size(type)), 16);
        for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
            ShaderReflection::Variable variable;
            variable.name = compiler.get_member_name(resource->base_type_id, i);
            variable.offset = compiler.get_member_decoration(resource->base_type_id, i, spv::DecorationOffset);
            variable.size = static_cast<std::uint32_t>(compiler.get_declared_struct_member_size(type, i));
            buffer.variables.push_back(std::move(variable));
        }
        // The reflection reports the slot within the stage, while the GL binding adds the base of
        // the stage.
        compiler.set_decoration(resource->id, spv::DecorationBinding, uniformBindingBase(stage) + slot);
        out.reflection.bindings.push_back({buffer.name, ResourceKind::ConstantBuffer, slot});
        out.reflection.constantBuffers.push_back(std::move(buffer));
        ++slot;
    }
}

// Numbers the resources of one kind from 0 and fails once limit is reached. The slots map, keyed
// by SPIR-V id, lets crossCompile find the slots again when it pairs textures with samplers.
bool assignSlots(spirv_cross::CompilerGLSL& compiler, const spirv_cross::SmallVector<spirv_cross::Resource>& list,
                 ResourceKind kind, std::uint32_t limit, CompiledStage& out,
                 std::map<std::uint32_t, std::uint32_t>& slots) {
    std::uint32_t slot = 0;
    for (const spirv_cross::Resource* resource : inSlotOrder(compiler, list)) {
        if (slot >= limit) return false;
        out.reflection.bindings.push_back({compiler.get_name(resource->id), kind, slot});
        slots[resource->id] = slot;
        // Textures and samplers get no binding here, because GLSL sees them only as the combined
        // samplers made later.
        if (kind == ResourceKind::UnorderedAccess) compiler.set_decoration(resource->id, spv::DecorationBinding, slot);
        ++slot;
    }
    return true;
}

bool assignVaryings(spirv_cross::CompilerGLSL& compiler, const spirv_cross::SmallVector<spirv_cross::Resource>& list) {
    for (const spirv_cross::Resource& resource : list) {
        const std::string& semantic = compiler.get_decoration_string(resource.id, spv::DecorationHlslSemanticGOOGLE);
        // Variables without a semantic keep the location they already have.
        if (semantic.empty()) continue;
        std::uint32_t location = varyingLocation(canonicalSemantic(semantic));
        // The table covers every shader compiled so far, so the limit counts distinct semantics
        // across the process, not those of this stage alone.
        if (location >= MaxVaryingLocations) return false;
        compiler.set_decoration(resource.id, spv::DecorationLocation, location);
    }
    return true;
}

// Vertex inputs are numbered from 0 in list order, apart from the shared varying table, because
// they meet a vertex array and not another stage. createInputLayout matches on the recorded
// semantic and uses the location.
void assignVertexInputs(spirv_cross::CompilerGLSL& compiler,
                        const spirv_cross::SmallVector<spirv_cross::Resource>& list, CompiledStage& out) {
    std::uint32_t location = 0;
    for (const spirv_cross::Resource& resource : list) {
        VertexInput input;
        splitSemantic(compiler.get_decoration_string(resource.id, spv::DecorationHlslSemanticGOOGLE), input.semantic,
                      input.semanticIndex);
        input.location = location++;
        compiler.set_decoration(resource.id, spv::DecorationLocation, input.location);
        out.inputs.push_back(std::move(input));
    }
}

bool crossCompile(std::vector<std::uint32_t> spirv, ShaderStage stage, CompiledStage& out) {
    spirv_cross::CompilerGLSL compiler(std::move(spirv));
    // Only what the code reads is kept, as the Direct3D compiler does: an unread texture
    // has no binding, and an empty constant buffer disappears (GLSL cannot declare one).
    auto active = compiler.get_active_interface_variables();
    spirv_cross::ShaderResources resources = compiler.get_shader_resources(active);
    compiler.set_enabled_interface_variables(std::move(active));

    reflectConstantBuffers(compiler, resources, stage, out);
    std::map<std::uint32_t, std::uint32_t> textureSlots, samplerSlots, uavSlots;
    if (!assignSlots(compiler, resources.separate_images, ResourceKind::Texture, ShaderResourceSlots, out,
                     textureSlots) ||
        !assignSlots(compiler, resources.separate_samplers, ResourceKind::Sampler, SamplerSlots, out, samplerSlots) ||
        !assignSlots(compiler, resources.storage_images, ResourceKind::UnorderedAccess, UnorderedAccessSlots, out,
                     uavSlots))
        return false;

    if (stage == ShaderStage::Vertex)
        assignVertexInputs(compiler, resources.stage_inputs, out);
    else if (!assignVaryings(compiler, resources.stage_inputs))
        return false;
    // Pixel outputs go to render targets, not to a following stage, so they keep the locations
    // they came with.
    if (stage != ShaderStage::Pixel && !assignVaryings(compiler, resources.stage_outputs)) return false;

    if (stage == ShaderStage::Compute) {
        for (std::uint32_t i = 0; i < 3; ++i)
            out.reflection.threadGroupSize[i] = compiler.get_execution_mode_argument(spv::ExecutionModeLocalSize, i);
    }

    // GLSL has no separate samplers: every (texture, sampler) pair the code uses becomes
    // one sampler2D on a texture unit of its own.
    std::uint32_t dummy = compiler.build_dummy_sampler_for_combined_images();
    // Some textures are read without a sampler, and the dummy has to exist before this call so
    // that they can be paired too.
    compiler.build_combined_image_samplers();
    std::uint32_t unit = 0;
    // A texture used with two samplers takes two units: t0 with s0 and s1 gives units 0 and 1,
    // both with texture slot 0. The limit therefore counts pairs, not textures.
    for (const spirv_cross::CombinedImageSampler& combined : compiler.get_combined_image_samplers()) {
        if (unit >= UnitsPerStage) return false;
        CombinedSampler entry;
        entry.unit = unit;
        entry.textureSlot = textureSlots[combined.image_id];
        auto sampler = samplerSlots.find(combined.sampler_id);
        // A pair made with the dummy is marked as having no sampler; its samplerSlot of 0 is then
        // only a filler.
        entry.hasSampler = combined.sampler_id != dummy && sampler != samplerSlots.end();
        entry.samplerSlot = entry.hasSampler ? sampler->second : 0;
        compiler.set_decoration(combined.combined_id, spv::DecorationBinding, textureUnitBase(stage) + unit);
        out.samplers.push_back(entry);
        ++unit;
    }

    spirv_cross::CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    options.vulkan_semantics = false;
    // compileShader builds separable programs, and this option makes the generated text declare
    // its built-in interface blocks as those need.
    options.separate_shader_objects = true;
    compiler.set_common_options(options);
    out.glsl = compiler.compile();
    return true;
}

}  // namespace

// Splits off the trailing digits and upper-cases the rest: "TexCoord12" gives "TEXCOORD" and 12,
// "POSITION" gives index 0. The casts to unsigned char matter because the character functions are
// undefined for negative values.
void splitSemantic(const std::string& text, std::string& name, std::uint32_t& index) {
    std::size_t end = text.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
    name.clear();
    for (std::size_t i = 0; i < end; ++i) name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    // stoul throws on an empty string, so text without digits takes the other branch.
    index = end < text.size() ? static_cast<std::uint32_t>(std::stoul(text.substr(end))) : 0;
}

// Resets out but appends to messages. On failure out may be partly filled and must not be used.
bool compileHlsl(const ShaderSource& source, CompiledStage& out, std::string& messages) {
    out = CompiledStage{};
    if (source.text == nullptr || source.entryPoint == nullptr) {
        messages += "no shader text or entry point\n";
        return false;
    }
    std::vector<std::uint32_t> spirv;
    if (!hlslToSpirv(source, spirv, messages)) return false;
    // SPIRV-Cross reports what it cannot translate by throwing; the exception becomes a message
    // and a false result here, so callers have one way of failing to handle.
    try {
        if (!crossCompile(std::move(spirv), source.stage, out)) {
            messages += "the program uses more slots or varyings than the backend provides\n";
            return false;
        }
    } catch (const std::exception& error) {
        messages += error.what();
        messages += '\n';
        return false;
    }
    return true;
}

}  // namespace vexa::platform::gl
