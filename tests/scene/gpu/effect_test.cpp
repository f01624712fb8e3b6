// The effect on compiled programs: names reach only the stages that declare them.
#include "gpu/effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gpu/graphics_device.h"
#include "gpu/texture.h"
#include "platform/graphics/gpu_device_factory.h"
#include "scene/draw_recorder.h"

namespace vexa {
namespace {

// Each constant has its own set of readers: fOnlyVertex is read by the vertex stage, bFlag by the
// pixel stage and v4Shared by both. Moving a use from one stage to the other changes what the
// tests below can find.
const char* const program = R"(
cbuffer constants {
    float fOnlyVertex;
    float4 v4Shared;
    bool bFlag;
};
Texture2D texInput;
SamplerState smp;
struct VSIn { float3 position : POSITION; };
struct VSOut { float4 position : SV_Position; };
VSOut vs_main(VSIn input) {
    VSOut output;
    output.position = float4(input.position * fOnlyVertex, 1) + v4Shared;
    return output;
}
float4 ps_main(VSOut input) : SV_Target0 {
    return bFlag ? v4Shared : texInput.Sample(smp, input.position.xy);
}
)";

// The pixel stage reads no constants, so only the vertex stage declares any.
const char* const vertexConstants = R"(
cbuffer constants {
    float fOnlyVertex;
};
struct VSIn { float3 position : POSITION; };
struct VSOut { float4 position : SV_Position; };
VSOut vs_main(VSIn input) {
    VSOut output;
    output.position = float4(input.position * fOnlyVertex, 1);
    return output;
}
float4 ps_main(VSOut input) : SV_Target0 {
    return float4(1, 0, 0, 1);
}
)";

// Created once, on first use, and shared by the tests. A failed creation is remembered as null
// too, so it is not tried again.
GraphicsDevice* headless() {
    static GraphicsDevice* device = [] {
        std::string error;
        auto gpu = platform::createHeadlessDevice(16, 16, error);
        return gpu ? new GraphicsDevice(std::move(gpu)) : nullptr;  // lives until the process ends
    }();
    return device;
}

// The bytes of `name` in a program's shadow copy of constant buffer 0.
template <typename T>
bool readConstant(const ShaderProgram& p, const char* name, T& out) {
    // Returns false when the stage has no reflection, does not declare the name or holds no shadow
    // copy, and then leaves out untouched. It copies sizeof out bytes, so T must be no larger than
    // the constant.
    const platform::ShaderReflection* r = p.reflection();
    const auto* v = r ? r->findVariable(0, name) : nullptr;
    if (!v || !p.shadowCopy()) return false;
    std::memcpy(&out, p.shadowCopy() + v->offset, sizeof out);
    return true;
}

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the bodies can dereference
        // headless() without a check.
        if (!headless()) GTEST_SKIP() << "no headless OpenGL 4.5 device";
    }
};

TEST_F(EffectTest, ANameOnlyTheVertexStageDeclaresChangesOnlyItsConstants) {
    Effect vertexOnly(*headless());
    ASSERT_TRUE(vertexOnly.compile(vertexConstants, static_cast<std::uint32_t>(std::strlen(vertexConstants)),
                                   EffectPixelStage | EffectVertexStage));
    // The setter writes to the shadow copy, so the value can be read back before apply.
    vertexOnly.setFloat("fOnlyVertex", 2.5f);
    float value = 0;
    ASSERT_TRUE(readConstant(vertexOnly.vertexProgram(), "fOnlyVertex", value));
    EXPECT_EQ(value, 2.5f);
    EXPECT_FALSE(readConstant(vertexOnly.pixelProgram(), "fOnlyVertex", value));
    // A stage without constants has an empty shadow copy, and the setter and apply must cope with
    // that.
    EXPECT_EQ(vertexOnly.pixelProgram().size(), 0u);
    vertexOnly.apply();
}

TEST_F(EffectTest, ASharedNameReachesBothStages) {
    Effect effect(*headless());
    ASSERT_TRUE(effect.compile(program, static_cast<std::uint32_t>(std::strlen(program)),
                               EffectPixelStage | EffectVertexStage));

    const float shared[4] = {1, 2, 3, 4};
    effect.setFloat4("v4Shared", shared);
    float fromPixel[4] = {}, fromVertex[4] = {};
    // Each stage is searched through its own reflection, because the two programs keep separate
    // copies and need not agree on the offset.
    ASSERT_TRUE(readConstant(effect.pixelProgram(), "v4Shared", fromPixel));
    ASSERT_TRUE(readConstant(effect.vertexProgram(), "v4Shared", fromVertex));
    EXPECT_EQ(std::memcmp(fromPixel, shared, sizeof shared), 0);
    EXPECT_EQ(std::memcmp(fromVertex, shared, sizeof shared), 0);
    effect.setFloat("fUndeclared", 1.0f);  // ignored by both
    effect.apply();
}

TEST_F(EffectTest, SetBoolStoresExactlyZeroOrOne) {
    Effect effect(*headless());
    ASSERT_TRUE(effect.compile(program, static_cast<std::uint32_t>(std::strlen(program)),
                               EffectPixelStage | EffectVertexStage));
    // A shader bool takes four bytes, so it is read as a whole integer; a C++ bool would hide
    // stray upper bytes. The initial 7 is neither expected value.
    std::uint32_t stored = 7;
    effect.setBool("bFlag", true);
    ASSERT_TRUE(readConstant(effect.pixelProgram(), "bFlag", stored));
    EXPECT_EQ(stored, 1u);
    effect.setBool("bFlag", false);
    ASSERT_TRUE(readConstant(effect.pixelProgram(), "bFlag", stored));
    EXPECT_EQ(stored, 0u);
}

TEST_F(EffectTest, FailedStageStopsCompileAndLeavesTheEffectUsable) {
    Effect effect(*headless());
    // The pixel stage is compiled first, so its error ends compile before the vertex stage is
    // tried.
    const char* broken = "float4 ps_main() : SV_Target0 { return undefinedThing; }";
    EXPECT_FALSE(
        effect.compile(broken, static_cast<std::uint32_t>(std::strlen(broken)), EffectPixelStage | EffectVertexStage));
    EXPECT_FALSE(effect.vertexProgram().isCompiled());  // never reached
    // With no usable program behind it, each setter and apply must still be harmless calls.
    effect.setFloat("fOnlyVertex", 1.0f);
    effect.setTexture("texInput", nullptr);
    effect.apply();
}

// Records which shaders the effect binds, without a GPU.
class StageLog : public DrawRecorder {
public:
    // Holds one entry per call, in order; false means an empty handle, which unbinds the stage.
    std::vector<std::pair<platform::ShaderStage, bool>> shaders;
    void setShader(platform::ShaderStage stage, platform::ShaderHandle shader) override {
        shaders.push_back({stage, static_cast<bool>(shader)});
    }
};

TEST(EffectStages, WithoutAGeometryStageApplyClearsTheGeometryShader) {
    auto log = std::make_unique<StageLog>();
    // The device takes ownership of the recorder on the next line and leaves log null, so the test
    // keeps this reference. It is valid as long as the device lives.
    StageLog& stages = *log;
    GraphicsDevice device(std::move(log));
    {
        Effect effect(device);
        // The result is ignored because the source is empty; what counts is which stages were
        // asked for.
        effect.compile("", 0, EffectPixelStage | EffectVertexStage);
        // Drops whatever was recorded before apply, so that only its own bindings are judged.
        stages.shaders.clear();
        effect.apply();
        ASSERT_FALSE(stages.shaders.empty());
        // The geometry stage is cleared explicitly, and last; otherwise a geometry shader bound by
        // an earlier effect would stay active for the next draw.
        EXPECT_EQ(stages.shaders.back(), std::make_pair(platform::ShaderStage::Geometry, false));
    }
    {
        Effect withGeometry(device);
        withGeometry.compile("", 0, EffectGeometryStage);
        stages.shaders.clear();
        withGeometry.apply();
        // An effect asked only for a geometry stage must leave the pixel binding alone, neither
        // setting nor clearing it.
        for (const auto& [stage, bound] : stages.shaders) EXPECT_NE(stage, platform::ShaderStage::Pixel);
    }
}

}  // namespace
}  // namespace vexa
