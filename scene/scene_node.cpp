#include "scene/scene_node.h"

#include "gpu/effect.h"
#include "gpu/phong_material.h"
#include "scene/visibility.h"

#include <algorithm>
#include <cmath>

namespace vexa {

SceneNode::~SceneNode() { delete mesh_; }  // the geometry arrays go with geometry_

void SceneNode::create(GraphicsDevice& device, const VertexProgram* vertexProgram) {
    // A node shared by several parents is created once per path; the first call makes its
    // mesh and later calls keep it, so the node always holds exactly one.
    if (triangleCount() != 0 && !mesh_) {
        mesh_ = new NodeMesh(device, vertexProgram, *this);
        mesh_->create();
        measureBounds();
    }
}

// The centre of the vertices' box and the largest distance from it.
void SceneNode::measureBounds() {
    const Vertex* v = vertexData();
    const std::uint32_t n = vertexCount();
    if (v == nullptr || n == 0) return;
    Vector3 low{v[0].position[0], v[0].position[1], v[0].position[2]}, high = low;
    for (std::uint32_t i = 1; i < n; ++i) {
        const float* p = v[i].position;
        low = {std::min(low.x, p[0]), std::min(low.y, p[1]), std::min(low.z, p[2])};
        high = {std::max(high.x, p[0]), std::max(high.y, p[1]), std::max(high.z, p[2])};
    }
    boundsCentre_ = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    float farthest = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float* p = v[i].position;
        const float dx = p[0] - boundsCentre_.x, dy = p[1] - boundsCentre_.y, dz = p[2] - boundsCentre_.z;
        farthest = std::max(farthest, dx * dx + dy * dy + dz * dz);
    }
    boundsRadius_ = std::sqrt(farthest);
}

bool SceneNode::outOfSight(const Matrix& world) const {
    const ViewVolume* volume = visibility.active();
    if (volume == nullptr || boundsRadius_ <= 0.0f) return false;
    // The largest stretch of the linear part A (p * A): the square root of the largest
    // eigenvalue of A A^T, which no row sum of |A A^T| is below (Gershgorin).
    float gram[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            gram[i][j] = world.m[i][0] * world.m[j][0] + world.m[i][1] * world.m[j][1] + world.m[i][2] * world.m[j][2];
    float stretch = 0.0f;
    for (const auto& row : gram) stretch = std::max(stretch, std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]));
    // A little slack for rounding: a sphere that grazes the volume is drawn.
    const float radius = boundsRadius_ * std::sqrt(stretch) * 1.001f + 1e-4f;
    if (!std::isfinite(radius)) return false;
    return sphereOutside(*volume, transformCoord(boundsCentre_, world), radius);
}

void SceneNode::render(float, const Matrix& world, GraphicsDevice& device, Effect* effect, const ComputeTarget&) {
    if (material_) material_->bind(device, effect);
    if (effect) {
        effect->setMatrix("matWorld", world.data());
        // A draw nobody could see is skipped after its constants are set, so every later
        // draw finds the program's values as they would have been.
        if (mesh_ && triangleCount() != 0 && outOfSight(world)) return;
        effect->apply();
    }
    if (mesh_ && triangleCount() != 0) {
        mesh_->bind();
        mesh_->draw();
    }
}

}  // namespace vexa
