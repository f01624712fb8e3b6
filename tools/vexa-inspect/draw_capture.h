#pragma once
// A device and effect that draw nothing but remember what a render pass submitted: every
// mesh with the world matrix it was drawn under.
#include <cstdint>
#include <vector>

#include "gpu/effect.h"
#include "scene/scene_node.h"

namespace vexa::inspect {

struct CapturedDraw {
    const SceneNode* node;
    Matrix world;
    std::uint32_t triangles;
};

class CaptureEffect : public Effect {
public:
    CaptureEffect() : Effect(nullptr) {}
    void setMatrix(const char* name, const float* value) override;
    Matrix world = identityMatrix();
    std::uint32_t worldSets = 0;  // one per geometry node rendered, with or without a mesh
};

class CaptureDevice : public GraphicsDevice {
public:
    explicit CaptureDevice(const CaptureEffect& effect) : effect_(effect) {}
    void drawMesh(const NodeMesh& mesh, std::uint32_t indexCount, std::uint32_t vertexCount) override;
    std::vector<CapturedDraw> draws;

private:
    const CaptureEffect& effect_;
};

// Creates the tree's meshes on a capturing device and renders one pass at `progress` into a
// target of the given size.
struct PassCapture {
    std::vector<CapturedDraw> draws;
    std::uint32_t worldSets = 0;
    std::uint64_t triangles() const;
};
PassCapture capturePass(SceneNode& root, float progress, std::uint32_t width, std::uint32_t height);

}  // namespace vexa::inspect
