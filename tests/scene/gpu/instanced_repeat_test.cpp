// Repeated nodes drawn in one instanced draw give exactly the picture of drawing them copy
// by copy: the same world matrices (nested repeats, transforms, jitter), order and constants.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gpu/effect.h"
#include "gpu/graphics_device.h"
#include "gpu/texture.h"
#include "platform/graphics/device_factory.h"
#include "scene/camera.h"
#include "scene/draw_recorder.h"
#include "scene/group_node.h"
#include "scene/repeat_node.h"
#include "scene/shape_node.h"
#include "scene/transform_node.h"

namespace vexa {
namespace {

// Colour from the world position, so a copy in the wrong place or order shows.
const std::string program = R"(
cbuffer constants {
    float4x4 matWorld;
    float4x4 matView;
    float4x4 matProjection;
    float4 v4DiffuseColor;
};
struct VSIn { float3 position : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
struct VSOut { float4 position : SV_Position; float3 world : TEXCOORD0; };
VSOut place(VSIn input, float4x4 world) {
    VSOut output;
    float4 w = mul(world, float4(input.position, 1));
    output.world = w.xyz;
    output.position = mul(matProjection, mul(matView, w));
    return output;
}
VSOut vs_main(VSIn input) { return place(input, matWorld); }
cbuffer instances : register(b1) { float4x4 matInstanceWorld[512]; };
VSOut vs_instanced(VSIn input, uint instance : SV_InstanceID) { return place(input, matInstanceWorld[instance]); }
float4 ps_main(VSOut input) : SV_Target0 { return float4(input.world * 0.1 + 0.5, 1) * v4DiffuseColor; }
)";

constexpr std::uint32_t size = 64;

GraphicsDevice* headless() {
    static GraphicsDevice* device = [] {
        std::string error;
        auto gpu = platform::createHeadlessDevice(size, size, error);
        return gpu ? new GraphicsDevice(std::move(gpu)) : nullptr;  // lives until the process ends
    }();
    return device;
}

// Two rings of jittered boxes under a transform, inside a repeat of the rings; and a repeat
// whose child draws two meshes, which cannot be batched and is drawn copy by copy.
struct Scene {
    Camera camera;
    ShapeNode box, ball;
    TransformNode lifted;
    RepeatNode ring, rings, pairs;
    GroupNode pair, root;
    Scene() {
        camera.addPositionKey({0, 0, 14});
        camera.addPositionKey({0, 0, 14});
        camera.setFieldOfView(60);
        box.setShapeType(ShapeBox);
        box.setSize({0.6f, 0.6f, 0.6f});
        box.setSegments(1, 1, 1);
        box.setColour(1, 0.5f, 1, 1);
        box.buildShape();
        lifted.setChild(&box);
        lifted.setTranslation({3, 0, 0});
        lifted.updateTransform();
        ring.setChild(&lifted);
        ring.setRange(2, 12);
        ring.setStepRotation({0, 0, 0.5f});
        ring.setTranslationJitter({0.3f, 0.3f, 0.3f});
        ring.setSeed(7);
        rings.setChild(&ring);
        rings.setRange(0, 3);
        rings.setStepTranslation({0, 0, -2});
        rings.setStepRotation({0.2f, 0, 0});
        ball.setShapeType(ShapeSphere);
        ball.setRadius(0.5f);
        ball.buildShape();
        pair.addChild(&ball);
        pair.addChild(&box);
        pairs.setChild(&pair);
        pairs.setRange(0, 4);
        pairs.setStepTranslation({0, 1.5f, 0});
        for (SceneNode* child : {static_cast<SceneNode*>(&camera), static_cast<SceneNode*>(&rings),
                                 static_cast<SceneNode*>(&pairs)})
            root.addChild(child);
        root.updateTransform();
    }
};

std::vector<float> renderWith(Effect& effect) {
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
    Scene scene;
    scene.root.create(device, &effect.vertexProgram());
    scene.root.render(0.0f, identityMatrix(), device, &effect, colour);
    std::vector<float> texels(size * size * 4);
    EXPECT_TRUE(colour.readBack(0, texels.data(), texels.size() * sizeof(float)));
    return texels;
}

TEST(InstancedRepeat, DrawsThePictureOfCopyByCopyDrawing) {
    if (!headless()) GTEST_SKIP() << "no headless OpenGL 4.5 device";
    Effect instanced(*headless());
    ASSERT_TRUE(instanced.compile(program.data(), static_cast<std::uint32_t>(program.size()),
                                  EffectPixelStage | EffectVertexStage));
    ASSERT_EQ(instanced.instanceCapacity(), 512u);
    // The same text without the instanced entry point: every copy is its own draw.
    std::string plainText = program;
    plainText.replace(plainText.find("vs_instanced"), 12, "vs_unused123");
    Effect plain(*headless());
    ASSERT_TRUE(plain.compile(plainText.data(), static_cast<std::uint32_t>(plainText.size()),
                              EffectPixelStage | EffectVertexStage));
    ASSERT_EQ(plain.instanceCapacity(), 0u);

    const std::vector<float> copyByCopy = renderWith(plain);
    const std::vector<float> batched = renderWith(instanced);
    int covered = 0;
    for (std::size_t i = 3; i < copyByCopy.size(); i += 4) covered += copyByCopy[i] != 0;
    EXPECT_GT(covered, 100);
    EXPECT_EQ(batched, copyByCopy);
}

TEST(InstancedRepeat, ABatchCountsAsItsCopiesOnARecordingDevice) {
    // Tools that count draws see one per copy, batched or not.
    DrawRecorder recorder;
    recorder.drawIndexedInstanced(36, 5, 0, 0);
    EXPECT_EQ(recorder.draws.size(), 5u);
}

}  // namespace
}  // namespace vexa
