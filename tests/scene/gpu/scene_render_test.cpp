// A scene tree drawn on the real backend: camera matrices, the projection, node meshes and
// the winding of the built shapes agree, so front faces face outward under default culling.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gpu/effect.h"
#include "gpu/graphics_device.h"
#include "gpu/texture.h"
#include "platform/graphics/gpu_device_factory.h"
#include "scene/camera.h"
#include "scene/group_node.h"
#include "scene/shape_node.h"

namespace vexa {
namespace {

// Colours each surface by its diffuse colour; depth from the camera's projection.
const char* const flatProgram = R"(
cbuffer constants {
    float4x4 matWorld;
    float4x4 matView;
    float4x4 matProjection;
    float4 v4DiffuseColor;
};
struct VSIn { float3 position : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
struct VSOut { float4 position : SV_Position; };
VSOut vs_main(VSIn input) {
    VSOut output;
    output.position = mul(matProjection, mul(matView, mul(matWorld, float4(input.position, 1))));
    return output;
}
float4 ps_main(VSOut input) : SV_Target0 {
    return v4DiffuseColor;
}
)";

constexpr std::uint32_t size = 32;

GraphicsDevice* headless() {
    static GraphicsDevice* device = [] {
        std::string error;
        auto gpu = platform::createHeadlessDevice(size, size, error);
        return gpu ? new GraphicsDevice(std::move(gpu)) : nullptr;  // lives until the process ends
    }();
    return device;
}

class SceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!headless()) GTEST_SKIP() << "no headless OpenGL 4.5 device";
        ASSERT_TRUE(effect_.compile(flatProgram, static_cast<std::uint32_t>(std::strlen(flatProgram)),
                                    EffectPixelStage | EffectVertexStage));
    }

    // Renders a red shape of `type` at the origin, seen from `cameraZ` on the z axis; returns
    // the centre texel's red channel.
    float centreRed(std::uint32_t type, float cameraZ) {
        GraphicsDevice& device = *headless();
        RenderTarget colour(device);
        DepthBuffer depth(device);
        EXPECT_TRUE(colour.create(size, size, FormatRgba32Float, 0, nullptr));
        EXPECT_TRUE(depth.create(size, size, 0, 0, nullptr));
        colour.clear(0, 0, 0, 0);
        depth.clearDepth(1.0f);
        platform::GpuDevice& gpu = *device.gpu();
        platform::RenderTargetViewHandle view = colour.renderTargetView();
        gpu.setRenderTargets(1, &view, depth.depthStencilView());
        platform::Viewport viewport;
        viewport.width = viewport.height = static_cast<float>(size);
        gpu.setViewport(viewport);
        gpu.setRasterizerState({});
        gpu.setBlendState({});

        auto camera = std::make_unique<Camera>();
        camera->addPositionKey({0, 0, cameraZ});
        camera->addPositionKey({0, 0, cameraZ});
        camera->setFieldOfView(45);
        auto shape = std::make_unique<ShapeNode>();
        shape->setShapeType(type);
        shape->setSize({1.5f, 1.5f, 1.5f});
        shape->setRadii(0.6f, 1.2f);
        shape->setSegments(2, 2, 2);
        shape->setColour(1, 0, 0, 1);
        shape->buildShape();
        GroupNode root;
        root.addChild(camera.get());
        root.addChild(shape.get());
        root.updateTransform();
        root.create(device, &effect_.vertexProgram());
        root.render(0.0f, identityMatrix(), device, &effect_, colour);

        std::vector<float> texels(size * size * 4);
        EXPECT_TRUE(colour.readBack(0, texels.data(), texels.size() * sizeof(float)));
        return texels[4 * ((size / 2) * size + size / 2)];
    }

    Effect effect_{*headless()};
};

TEST_F(SceneRenderTest, ShapesSeenFromOutsideAreDrawn) {
    // After its quarter turn the torus stands along y, so from +z the ray through the centre
    // crosses its ring.
    for (std::uint32_t type : {ShapeBox, ShapeSphere, ShapeCylinder, ShapeTorus})
        EXPECT_EQ(centreRed(type, 6.0f), 1.0f) << type;
}

TEST_F(SceneRenderTest, FromInsideOnlyBackFacesAreInViewAndNothingIsDrawn) {
    for (std::uint32_t type : {ShapeBox, ShapeSphere}) EXPECT_EQ(centreRed(type, 0.0f), 0.0f) << type;
}

TEST_F(SceneRenderTest, TheCameraLooksDownMinusZ) {
    EXPECT_EQ(centreRed(ShapeSphere, -6.0f), 0.0f);  // the sphere is behind it
}

}  // namespace
}  // namespace vexa
