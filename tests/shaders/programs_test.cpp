// Every program text compiles on this backend and declares, under the frame's names, the
// constants, textures, samplers and outputs that the frame sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/compute_pass.h"
#include "gpu/effect.h"
#include "shaders/shader_texts.h"
#include "shaders_fixture.h"

namespace vexa::test {
namespace {

// Two tables drive these tests: one for programs with a vertex and a pixel stage, one for compute
// programs. Each loop compiles a fresh Effect or ComputePass from the row's text and looks the
// row's names up in the compiled program's reflection. expectVariables checks the constants for
// both kinds, and it takes the name lists as ordered, so renaming or reordering a listed constant
// in a program means editing its row here. A separate test pins two names that the material
// program must not bind.
struct SurfaceCase {
    const char* label;
    std::string_view (*text)();
    std::vector<const char*> vertexConstants;  // read in the vertex stage's buffer
    std::vector<const char*> pixelConstants;   // read in the pixel stage's buffer
    std::vector<const char*> pixelBindings;    // textures and samplers the pixel stage reads
};

// Extra names in a program do not fail these rows; only a listed name that is absent or out of
// order does. An empty binding list, as for sky and shadow, therefore checks nothing.
const SurfaceCase surfaceCases[] = {
    {"pbr", shaders::pbrProgramText,
     {"matWorld", "matView", "matProjection"},
     {"matWorld", "matView", "matProjection", "matSpotLightView", "matSpotLightProjection", "v3CameraPosition",
      "v3LightPosition", "v3LightAttenuation", "v3LightColor", "v4DiffuseColor", "bUseAlbedoTexture",
      "bUseNormalMap", "fRoughness", "fMetallic", "fAmbientStrength", "v2EnvRotation", "fShadowLOD"},
     {"texBRDFLUT", "texShadowMap", "smpClamp"}},
    {"sky", shaders::skyProgramText,
     {"matWorld", "matView", "matProjection"},
     {"v3CameraPosition", "v2EnvRotation", "fSkyBlur", "fSkyBrightness"},
     {}},
    {"shadow", shaders::shadowProgramText,
     {"matWorld", "matSpotLightView", "matSpotLightProjection"},
     {"v3LightPosition"},
     {}},
    {"output", shaders::outputProgramText, {"v2Sizes"}, {"fBlend", "v3ClearColor"}, {"texInput", "smp"}},
    {"overlay", shaders::overlayProgramText, {"v2Sizes"}, {"fBlend", "fTime"}, {"texInput", "smp"}},
};

// Walks the names in order while `end` holds the first byte after the previous variable. If the
// first one takes bytes 0 to 63, the next must start at 64 or later. Gaps are accepted, so padding
// or an unlisted constant in between passes, while an overlap or a swapped pair fails. With an
// empty list only the presence of the reflection is checked.
void expectVariables(const ShaderProgram& program, const std::vector<const char*>& names, const char* label) {
    ASSERT_NE(program.reflection(), nullptr) << label;
    std::uint32_t end = 0;
    for (const char* name : names) {
        const platform::ShaderReflection::Variable* variable = program.reflection()->findVariable(0, name);
        ASSERT_NE(variable, nullptr) << label << ": " << name;
        EXPECT_GE(variable->offset, end) << label << ": " << name << " is out of declaration order";
        end = variable->offset + variable->size;
        // The variable must also end inside the buffer whose size the program reports.
        EXPECT_LE(end, program.size()) << label << ": " << name;
    }
}

using ProgramsTest = ShadersTest;

TEST_F(ProgramsTest, SurfaceAndPresentationProgramsCompileWithTheirNames) {
    for (const SurfaceCase& c : surfaceCases) {
        SCOPED_TRACE(c.label);
        Effect effect(device());
        std::string_view text = c.text();
        ASSERT_TRUE(effect.compile(text.data(), static_cast<std::uint32_t>(text.size()),
                                   EffectPixelStage | EffectVertexStage));
        expectVariables(effect.vertexProgram(), c.vertexConstants, c.label);
        expectVariables(effect.pixelProgram(), c.pixelConstants, c.label);
        for (const char* name : c.pixelBindings)
            EXPECT_NE(effect.pixelProgram().reflection()->findBinding(name), nullptr) << name;
        // This direction is strict: a texture or sampler appearing in the vertex stage fails,
        // whichever row it belongs to.
        for (const platform::ShaderReflection::Binding& binding : effect.vertexProgram().reflection()->bindings)
            EXPECT_EQ(binding.kind, platform::ResourceKind::ConstantBuffer) << "the vertex stage reads " << binding.name;
    }
}

// The constant bUseNormalMap is still expected in the table above, although the texture it is
// named after is not bound. The material tests also set smpWrap, so they depend on such a write
// being accepted.
TEST_F(ProgramsTest, TheMaterialProgramKeepsTheUnreadNamesOutOfItsBindings) {
    Effect effect(device());
    std::string_view text = shaders::pbrProgramText();
    ASSERT_TRUE(effect.compile(text.data(), static_cast<std::uint32_t>(text.size()), EffectPixelStage | EffectVertexStage));
    EXPECT_EQ(effect.pixelProgram().reflection()->findBinding("texNormalMap"), nullptr);
    EXPECT_EQ(effect.pixelProgram().reflection()->findBinding("smpWrap"), nullptr);
    // Writing them anyway is harmless.
    effect.setTexture("texNormalMap", nullptr);
    effect.setSampler("smpWrap", nullptr);
}

// Only X and Y vary between the programs; the Z group size is expected to be 1 for all of them and
// is checked in the test itself.
struct ComputeCase {
    const char* label;
    std::string_view (*text)();
    std::uint32_t groupX, groupY;
    std::vector<const char*> constants;
    std::vector<const char*> bindings;
};

// The lookup table program is the one with square 32 by 32 groups; the others use 32 by 16.
const ComputeCase computeCases[] = {
    {"brdf lut", shaders::brdfLutProgramText, 32, 32, {}, {"gOutputBuffer"}},
    {"ssao", shaders::ssaoProgramText, 32, 16,
     {"matViewProjection", "fSSAOSampleSize", "fSSAOStrength", "fSSAOBias"},
     {"texPositionDepth", "texDepth", "texNormal", "texInput", "smp", "gOutputBuffer"}},
    {"fxaa", shaders::fxaaProgramText, 32, 16, {}, {"gInputBuffer", "texDepth", "smp", "gOutputBuffer"}},
    {"dof", shaders::dofProgramText, 32, 16, {"fDOFBlurWidth", "fDOFFocalDistance"},
     {"texInput", "smp", "gOutputBuffer"}},
    {"blur", shaders::blurProgramText, 32, 16, {"fBlurWidth"}, {"gInputBuffer", "smp", "gOutputBuffer"}},
    {"tint", shaders::tintProgramText, 32, 16, {"v4Tint"}, {"gInput1", "gInput2", "smp", "gOutputBuffer"}},
};

TEST_F(ProgramsTest, ComputeProgramsCompileWithTheirNamesAndGroupSizes) {
    for (const ComputeCase& c : computeCases) {
        SCOPED_TRACE(c.label);
        ComputePass pass(device());
        std::string_view text = c.text();
        ASSERT_TRUE(pass.compile(text.data(), static_cast<std::uint32_t>(text.size()), "main"));
        EXPECT_EQ(pass.groupSizeX(), c.groupX);
        EXPECT_EQ(pass.groupSizeY(), c.groupY);
        EXPECT_EQ(pass.groupSizeZ(), 1u);
        expectVariables(pass, c.constants, c.label);
        // Unlike an empty binding list, an empty constant list is a claim: the program may have no
        // constants at all. Giving brdf lut or fxaa its first constant fails here until the row
        // names it.
        if (c.constants.empty()) {
            EXPECT_EQ(pass.size(), 0u);
        }
        for (const char* name : c.bindings) EXPECT_NE(pass.reflection()->findBinding(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace vexa::test
