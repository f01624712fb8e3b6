#pragma once
// A device and effect that draw nothing but remember what a render pass submitted: every
// mesh with the world matrix it was drawn under.
#include <cstdint>
#include <vector>

#include "content/scene.h"
#include "gpu/effect.h"

namespace vexa::inspect {

struct CapturedDraw {
    const SceneNode* node;
    Matrix world;
    std::uint32_t triangles;
};

// Creates the tree's meshes on a capturing device and renders one pass at `progress` into a
// target of the given size.
struct PassCapture {
    std::vector<CapturedDraw> draws;
    std::uint32_t worldSets = 0;
    std::uint64_t triangles() const;
};
PassCapture capturePass(const Scene& scene, float progress, std::uint32_t width, std::uint32_t height);

}  // namespace vexa::inspect
