#include "tools/vexa-inspect/draw_capture.h"

#include <cstring>
#include <memory>

#include "scene/draw_recorder.h"
#include "scene/sized_target.h"

namespace vexa::inspect {

namespace {

// Remembers the last world matrix; every geometry node sets one before it draws.
class CaptureEffect : public Effect {
public:
    explicit CaptureEffect(GraphicsDevice& device) : Effect(device) {}
    void setMatrix(const char* name, const float* value) override {
        if (std::strcmp(name, "matWorld") != 0) return;
        std::memcpy(world.m, value, sizeof world.m);
        ++worldSets;
    }
    Matrix world = identityMatrix();
    std::uint32_t worldSets = 0;
};

// Meshes keep a reference to their device, so the one device lives until the program ends,
// after every scene.
GraphicsDevice& captureDevice() {
    static GraphicsDevice device(std::make_unique<DrawRecorder>());
    return device;
}

}  // namespace

std::uint64_t PassCapture::triangles() const {
    std::uint64_t sum = 0;
    for (const CapturedDraw& d : draws) sum += d.triangles;
    return sum;
}

PassCapture capturePass(const Scene& scene, float progress, std::uint32_t width, std::uint32_t height) {
    GraphicsDevice& device = captureDevice();
    DrawRecorder& draws = *static_cast<DrawRecorder*>(device.gpu());
    draws.draws.clear();
    CaptureEffect effect(device);
    PassCapture capture;
    draws.onDraw = [&](const DrawRecorder::Draw& d) {
        const SceneNode* node = scene.nodeWithVertices(d.vertexData);
        if (node) capture.draws.push_back({node, effect.world, d.indexCount / 3});
    };
    scene.root->create(device, nullptr);
    scene.root->render(progress, identityMatrix(), device, &effect, SizedTarget(width, height));
    capture.worldSets = effect.worldSets;
    draws.onDraw = nullptr;
    return capture;
}

}  // namespace vexa::inspect
