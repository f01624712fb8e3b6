#include "tools/vexa-inspect/draw_capture.h"

#include <cstring>

namespace vexa::inspect {

void CaptureEffect::setMatrix(const char* name, const float* value) {
    if (std::strcmp(name, "matWorld") != 0) return;
    std::memcpy(world.m, value, sizeof world.m);
    ++worldSets;
}

void CaptureDevice::drawMesh(const NodeMesh& mesh, std::uint32_t indexCount, std::uint32_t) {
    // A node sets its world matrix and applies the effect right before its mesh draws.
    draws.push_back({&mesh.node(), effect_.world, indexCount / 3});
}

std::uint64_t PassCapture::triangles() const {
    std::uint64_t sum = 0;
    for (const CapturedDraw& d : draws) sum += d.triangles;
    return sum;
}

PassCapture capturePass(SceneNode& root, float progress, std::uint32_t width, std::uint32_t height) {
    CaptureEffect effect;
    CaptureDevice device(effect);
    root.create(device, nullptr);
    const SizedTarget target(width, height);
    root.render(progress, identityMatrix(), device, &effect, target);
    return {std::move(device.draws), effect.worldSets};
}

}  // namespace vexa::inspect
