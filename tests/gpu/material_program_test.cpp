// A G-buffer program with the material program's declarations: every constant the frame
// writes must be reachable by name from both stages, and the draw fills three targets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/mesh.h"
#include "gpu/sampler.h"
#include "gpu/shader_program.h"
#include "gpu_fixture.h"
#include "shaders/programs.h"

namespace vexa::test {
namespace {

// The material program's own declarations (its constants, textures and samplers: the text
// of shaders/pbr.hlsl up to its first definition) with small stages that read them all.
std::string_view materialDeclarations() {
    // The line break in the search string ties the match to the start of a line. If no such line
    // exists, find returns npos and substr yields the whole text, definitions included.
    const std::string_view text = shaders::text(shaders::Program::Pbr);
    return text.substr(0, text.find("\nstatic const"));
}

// The constants the frame writes: the members of the first cbuffer, in declaration order.
std::vector<std::string> constantNames() {
    // Reads the names from the text itself, so a constant added to the shader is picked up here.
    // This needs one member per declaration with its name directly before the semicolon: "float a,
    // b;" would yield only b.
    const std::string_view text = materialDeclarations();
    std::vector<std::string> names;
    std::size_t at = text.find('{', text.find("cbuffer"));
    const std::size_t end = text.find("};", at);
    // Steps from semicolon to semicolon. The one that closes the buffer lies just behind end, so
    // it stops the loop and is not taken for a member.
    while ((at = text.find(';', at + 1)) < end) {
        // The name starts after the last blank before the semicolon: "float fRoughness;" gives
        // fRoughness.
        const std::size_t begin = text.find_last_of(" \t", at) + 1;
        names.emplace_back(text.substr(begin, at - begin));
    }
    return names;
}

// Built when the program starts, so shaders::text is called before the tests run. In ps_main the
// light's clip position becomes a texture coordinate with y turned over, so (-1, 1) maps to (0,
// 0). The position target carries the distance to the camera in its fourth channel.
const std::string materialProgram = std::string(materialDeclarations()) + R"(
struct VSIn { float3 position : POSITION0; float3 normal : NORMAL0; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
struct VSOut { float4 position : SV_Position; float3 world : TEXCOORD1; float3 normal : NORMAL0; };

VSOut vs_main(VSIn input) {
    VSOut output;
    float4 w = mul(matWorld, float4(input.position, 1));
    output.world = w.xyz;
    output.position = mul(matProjection, mul(matView, w));
    output.normal = normalize(mul((float3x3)matWorld, input.normal));
    return output;
}

struct PSOut { float4 colour : SV_Target0; float4 position : SV_Target1; float4 normal : SV_Target2; };

PSOut ps_main(VSOut input) {
    PSOut output;
    float camDistance = length(v3CameraPosition - input.world);
    float4 s = mul(matSpotLightProjection, mul(matSpotLightView, float4(input.world, 1)));
    float2 uv = saturate(0.5 * s.xy / s.w + 0.5);
    uv.y = 1 - uv.y;
    float2 moments = texShadowMap.SampleLevel(smpClamp, uv, fShadowLOD).xy;
    float2 ab = texBRDFLUT.SampleLevel(smpClamp, float2(fRoughness, 0.5), 0).xy;
    float3 colour = v4DiffuseColor.rgb * (ab.x + ab.y) * fAmbientStrength + v3LightColor * moments.x * fMetallic
                  + v3LightPosition * 0 + v3LightAttenuation * 0 + float3(v2EnvRotation, 0);
    output.colour = float4(colour, 1);
    output.position = float4(input.world, camDistance);
    output.normal = float4(input.normal, 1);
    return output;
}
)";

using MaterialProgramTest = GpuTest;

// Both stages compile the same text, and each one's reflection is searched for the names parsed
// from it.
TEST_F(MaterialProgramTest, EveryConstantIsReachableByNameFromBothStages) {
    VertexProgram vertex(device());
    PixelProgram pixel(device());
    ASSERT_TRUE(vertex.compile(materialProgram.c_str(), ZeroTerminated, "vs_main"));
    ASSERT_TRUE(pixel.compile(materialProgram.c_str(), ZeroTerminated, "ps_main"));
    const std::vector<std::string> names = constantNames();
    // Guards the parsing: with an empty list the loops below would check nothing and pass. The
    // number has to change along with the buffer's members.
    ASSERT_EQ(names.size(), 17u);
    for (ShaderProgram* program : {static_cast<ShaderProgram*>(&vertex), static_cast<ShaderProgram*>(&pixel)}) {
        std::uint32_t end = 0;
        for (const std::string& name : names) {
            const platform::ShaderReflection::Variable* variable = program->reflection()->findVariable(0, name.c_str());
            ASSERT_NE(variable, nullptr) << name;
            // Gaps are allowed, since packing may pad: after a float at 0 the end is 4, and a
            // following float4 at 16 passes.
            EXPECT_GE(variable->offset, end) << name << " overlaps the variable before it";
            end = variable->offset + variable->size;
        }
        EXPECT_LE(end, program->size());
        // Constant buffers are made of 16-byte registers, so the size includes the padding of the
        // last one.
        EXPECT_EQ(program->size() % 16, 0u);
    }
    // The vertex stage reads no texture; the pixel stage reads two of the three.
    EXPECT_EQ(vertex.reflection()->findBinding("texShadowMap"), nullptr);
    EXPECT_NE(pixel.reflection()->findBinding("texShadowMap"), nullptr);
    EXPECT_NE(pixel.reflection()->findBinding("texBRDFLUT"), nullptr);
    EXPECT_EQ(pixel.reflection()->findBinding("texNormalMap"), nullptr);
}

// Inputs are chosen so that the result can be worked out by hand: identity matrices, textures of
// one value, and a square that covers the whole target.
TEST_F(MaterialProgramTest, ADrawFillsTheThreeGBufferTargets) {
    VertexProgram vertex(device());
    PixelProgram pixel(device());
    ASSERT_TRUE(vertex.compile(materialProgram.c_str(), ZeroTerminated, "vs_main"));
    ASSERT_TRUE(pixel.compile(materialProgram.c_str(), ZeroTerminated, "ps_main"));
    RenderTarget colour(device()), position(device()), normal(device()), shadow(device()), lut(device());
    for (RenderTarget* target : {&colour, &position, &normal})
        ASSERT_TRUE(target->create(8, 8, FormatRgba32Float, TextureUnorderedAccess, nullptr));
    ASSERT_TRUE(shadow.create(16, 16, FormatRg32Float, TextureMipChain, nullptr));
    ASSERT_TRUE(lut.create(4, 4, FormatRg32Float, TextureUnorderedAccess, nullptr));
    // The mips are generated after the clear, because the shader samples level 1 (fShadowLOD) and
    // that level has to hold the 1000 as well.
    shadow.clear(1000, 1000, 1, 1);
    shadow.generateMips();
    // The two values add up to 0.75 wherever the shader samples, so fRoughness does not affect the
    // expected colour.
    lut.clear(0.5f, 0.25f, 0, 0);
    Sampler clamp(device()), wrap(device());
    ASSERT_TRUE(clamp.create(Sampler::linearClamp()));
    ASSERT_TRUE(wrap.create(Sampler::linearWrap()));

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Each program keeps its own constants, so both get the full set. The vertex stage has no
    // binding for texShadowMap, and the call has to pass without effect there.
    for (ShaderProgram* program : {static_cast<ShaderProgram*>(&vertex), static_cast<ShaderProgram*>(&pixel)}) {
        for (const char* matrix :
             {"matWorld", "matView", "matProjection", "matSpotLightView", "matSpotLightProjection"})
            program->setMatrix(matrix, identity);
        program->setFloat3("v3CameraPosition", 0, 0, -1);
        program->setFloat3("v3LightColor", 1, 1, 1);
        program->setFloat4("v4DiffuseColor", 1, 0.5f, 0.25f, 1);
        program->setFloat("fRoughness", 0.8f);
        program->setFloat("fMetallic", 0.2f);
        program->setFloat("fAmbientStrength", 1.0f);
        program->setFloat("fShadowLOD", 1.0f);
        program->setFloat2("v2EnvRotation", 0.0f, 0.0f);
        program->setBool("bUseNormalMap", false);
        program->setTexture("texShadowMap", &shadow);
        program->setTexture("texBRDFLUT", &lut);
        program->setTexture("texNormalMap", nullptr);
        program->setSampler("smpClamp", &clamp);
        program->setSampler("smpWrap", &wrap);
    }

    // With identity matrices these corners are clip coordinates, so the square fills the viewport
    // at depth 0.5. The two triangles share the edge between vertices 1 and 2. The accessors hand
    // out pointers into the object, which is declared before the mesh and therefore outlives it.
    struct Square : MeshGeometry {
        Vertex vertices[4] = {};
        std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};  // clockwise seen from -z
        Square() {
            const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (int i = 0; i < 4; ++i) {
                vertices[i].position[0] = corners[i][0];
                vertices[i].position[1] = corners[i][1];
                vertices[i].position[2] = 0.5f;
                vertices[i].normal[2] = -1;
            }
        }
        const Vertex* vertexData() const override { return vertices; }
        std::uint16_t vertexCount() const override { return 4; }
        const std::uint16_t* indexData() const override { return indices; }
        std::uint16_t triangleCount() const override { return 2; }
    } square;
    NodeMesh mesh(device(), &vertex, square);
    ASSERT_TRUE(mesh.create());

    // The order has to match SV_Target0 to SV_Target2 in the pixel stage.
    platform::RenderTargetViewHandle views[3] = {colour.renderTargetView(), position.renderTargetView(),
                                                 normal.renderTargetView()};
    gpu().setRenderTargets(3, views, {});
    gpu().setViewport({0, 0, 8, 8, 0, 1});
    gpu().setRasterizerState({});
    vertex.bind();
    pixel.bind();
    mesh.bind();
    mesh.draw();

    std::vector<float> c = readFloats(colour, 4), p = readFloats(position, 4), n = readFloats(normal, 4);
    // Ambient term 1 x (0.5 + 0.25) on the albedo, plus the light times the mean 1000 x 0.2.
    EXPECT_NEAR(c[0], 0.75f + 200.0f, 1e-2);
    // Green has albedo 0.5, so the ambient part is 0.5 x 0.75 = 0.375; the light adds the same 200
    // as in red.
    EXPECT_NEAR(c[1], 0.375f + 200.0f, 1e-2);
    EXPECT_EQ(c[3], 1.0f);
    EXPECT_NEAR(p[2], 0.5f, 1e-6);
    // Texel (0, 0) shows world (-0.875, 0.875, 0.5); the camera is at (0, 0, -1).
    EXPECT_NEAR(p[0], -0.875f, 1e-6);
    // Texel centres lie at (0 + 0.5) / 8 of the width, which is -0.875 in clip space; y points up,
    // so the first row is at +0.875.
    EXPECT_NEAR(p[1], 0.875f, 1e-6);
    // The camera is 1.5 away in z and 0.875 in both x and y: the root of 3.78125, about 1.9445.
    EXPECT_NEAR(p[3], std::sqrt(2 * 0.875f * 0.875f + 1.5f * 1.5f), 1e-5);
    // The corners share one normal and the world matrix is the identity, so interpolation leaves
    // it unchanged and an exact comparison holds.
    EXPECT_EQ(std::vector<float>(n.begin(), n.begin() + 4), (std::vector<float>{0, 0, -1, 1}));
}

}  // namespace
}  // namespace vexa::test
