// Every program text compiles on this backend and declares, under the frame's names, the
// constants, textures, samplers and outputs that the frame sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/compute_pass.h"
#include "gpu/effect.h"
#include "shaders/programs.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

using shaders::Program;

// The names the frame sets on the drawn programs, as each stage declares them.
struct SurfaceCase {
    Program program;
    // Kept in the order the shader declares them, since expectVariables wants rising offsets; a
    // name may be left out, but two swapped names fail.
    std::vector<const char*> vertexConstants;  // read in the vertex stage's buffer
    std::vector<const char*> pixelConstants;   // read in the pixel stage's buffer
    std::vector<const char*> pixelBindings;    // textures and samplers the pixel stage reads
};

// The matrices stand in both lists of Pbr because the two stages are reflected apart: finding a
// name in one buffer says nothing about the other. texNormalMap and smpWrap are absent because a
// later test expects the pixel stage not to bind them.
const SurfaceCase surfaceCases[] = {
    {Program::Pbr,
     {"matWorld", "matView", "matProjection"},
     {"matWorld", "matView", "matProjection", "matSpotLightView", "matSpotLightProjection", "v3CameraPosition",
      "v3LightPosition", "v3LightAttenuation", "v3LightColor", "v4DiffuseColor", "bUseAlbedoTexture", "bUseNormalMap",
      "fRoughness", "fMetallic", "fAmbientStrength", "v2EnvRotation", "fShadowLOD"},
     {"texBRDFLUT", "texShadowMap", "smpClamp"}},
    {Program::Sky,
     {"matWorld", "matView", "matProjection"},
     {"v3CameraPosition", "v2EnvRotation", "fSkyBlur", "fSkyBrightness"},
     {}},
    {Program::Shadow, {"matWorld", "matSpotLightView", "matSpotLightProjection"}, {"v3LightPosition"}, {}},
    {Program::Output, {"v2Sizes"}, {"fBlend", "v3ClearColor"}, {"texInput", "smp"}},
    {Program::Overlay, {"v2Sizes"}, {"fBlend", "fTime"}, {"texInput", "smp"}},
};

// Looks the names up in turn and carries `end`, the first byte after the previous variable. After
// a float3 at offset 0, end is 12: a next variable at 12 or, past some padding, at 16 passes,
// while one at 8 fails. A failed ASSERT leaves only this helper; the calling test goes on.
void expectVariables(const ShaderProgram& program, const std::vector<const char*>& names, const char* label) {
    ASSERT_NE(program.reflection(), nullptr) << label;
    std::uint32_t end = 0;
    for (const char* name : names) {
        const platform::ShaderReflection::Variable* variable = program.reflection()->findVariable(0, name);
        ASSERT_NE(variable, nullptr) << label << ": " << name;
        EXPECT_GE(variable->offset, end) << label << ": " << name << " is out of declaration order";
        end = variable->offset + variable->size;
        // The variable must also end inside the constant data whose size the program reports.
        EXPECT_LE(end, program.size()) << label << ": " << name;
    }
}

using ProgramsTest = ShadersTest;

// Every row of the table, compiled as its stage says: a drawn program's vertex stage reads
// nothing but its constants, a compute program writes gOutputBuffer in flat groups.
TEST_F(ProgramsTest, EveryProgramOfTheTableCompilesAsItsStageSays) {
    // An ASSERT that fails in the loop ends the whole test, so later rows go unchecked; the trace
    // names the row that stopped it.
    for (const shaders::ProgramRow& row : shaders::programs()) {
        SCOPED_TRACE(row.name);
        const std::string_view text = row.text();
        // The stored texts carry no terminating zero, so compile has to be given the length.
        const auto length = static_cast<std::uint32_t>(text.size());
        if (row.stage == shaders::Stage::VertexPixel) {
            Effect effect(device());
            ASSERT_TRUE(effect.compile(text.data(), length, EffectPixelStage | EffectVertexStage));
            // A texture or sampler read by the vertex stage would show up here as a binding of
            // another kind.
            for (const platform::ShaderReflection::Binding& binding : effect.vertexProgram().reflection()->bindings)
                EXPECT_EQ(binding.kind, platform::ResourceKind::ConstantBuffer)
                    << "the vertex stage reads " << binding.name;
        } else {
            ComputePass pass(device());
            ASSERT_TRUE(pass.compile(text.data(), length, "main"));
            EXPECT_EQ(pass.groupSizeZ(), 1u);
            EXPECT_NE(pass.reflection()->findBinding("gOutputBuffer"), nullptr);
        }
    }
}

TEST_F(ProgramsTest, DrawnProgramsDeclareTheNamesTheFrameSets) {
    for (const SurfaceCase& c : surfaceCases) {
        const char* label = shaders::row(c.program).name;
        SCOPED_TRACE(label);
        Effect effect(device());
        std::string_view text = shaders::text(c.program);
        ASSERT_TRUE(
            effect.compile(text.data(), static_cast<std::uint32_t>(text.size()), EffectPixelStage | EffectVertexStage));
        // Both stages come from one text but have their own buffers, so the same name may sit at
        // different offsets in them.
        expectVariables(effect.vertexProgram(), c.vertexConstants, label);
        expectVariables(effect.pixelProgram(), c.pixelConstants, label);
        for (const char* name : c.pixelBindings)
            EXPECT_NE(effect.pixelProgram().reflection()->findBinding(name), nullptr) << name;
    }
}

TEST_F(ProgramsTest, TheMaterialProgramKeepsTheUnreadNamesOutOfItsBindings) {
    Effect effect(device());
    std::string_view text = shaders::text(shaders::Program::Pbr);
    ASSERT_TRUE(
        effect.compile(text.data(), static_cast<std::uint32_t>(text.size()), EffectPixelStage | EffectVertexStage));
    // A lookup that finds nothing returns null, which is the wanted result here.
    EXPECT_EQ(effect.pixelProgram().reflection()->findBinding("texNormalMap"), nullptr);
    EXPECT_EQ(effect.pixelProgram().reflection()->findBinding("smpWrap"), nullptr);
    // Writing them anyway is harmless.
    effect.setTexture("texNormalMap", nullptr);
    // No expectation follows: the test passes when these calls return. MaterialProgramTest relies
    // on the same rule when its SetUp sets smpWrap.
    effect.setSampler("smpWrap", nullptr);
}

struct ComputeCase {
    Program program;
    // Threads per group in x and y; that z is 1 is checked in the test over the whole table.
    std::uint32_t groupX, groupY;
    std::vector<const char*> constants;
    std::vector<const char*> bindings;
};

const ComputeCase computeCases[] = {
    {Program::BrdfLut, 32, 32, {}, {"gOutputBuffer"}},
    {Program::Ssao,
     32,
     16,
     {"matViewProjection", "fSSAOSampleSize", "fSSAOStrength", "fSSAOBias"},
     {"texPositionDepth", "texDepth", "texNormal", "texInput", "smp", "gOutputBuffer"}},
    {Program::Fxaa, 32, 16, {}, {"gInputBuffer", "texDepth", "smp", "gOutputBuffer"}},
    {Program::Dof, 32, 16, {"fDOFBlurWidth", "fDOFFocalDistance"}, {"texInput", "smp", "gOutputBuffer"}},
    {Program::Blur, 32, 16, {"fBlurWidth"}, {"gInputBuffer", "smp", "gOutputBuffer"}},
    {Program::Tint, 32, 16, {"v4Tint"}, {"gInput1", "gInput2", "smp", "gOutputBuffer"}},
};

TEST_F(ProgramsTest, ComputeProgramsDeclareTheNamesTheFrameSetsAndTheirGroupSizes) {
    for (const ComputeCase& c : computeCases) {
        const char* label = shaders::row(c.program).name;
        SCOPED_TRACE(label);
        ComputePass pass(device());
        std::string_view text = shaders::text(c.program);
        ASSERT_TRUE(pass.compile(text.data(), static_cast<std::uint32_t>(text.size()), "main"));
        EXPECT_EQ(pass.groupSizeX(), c.groupX);
        EXPECT_EQ(pass.groupSizeY(), c.groupY);
        expectVariables(pass, c.constants, label);
        // For an empty list expectVariables checks only that a reflection exists, so a constant
        // that slips into BrdfLut or Fxaa is caught by this size. Programs with a list may hold
        // further constants without failing.
        if (c.constants.empty()) {
            EXPECT_EQ(pass.size(), 0u);
        }
        for (const char* name : c.bindings) EXPECT_NE(pass.reflection()->findBinding(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace vexa::test
