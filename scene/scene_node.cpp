#include "scene/scene_node.h"

#include "gpu/effect.h"
#include "gpu/phong_material.h"

namespace vexa {

SceneNode::~SceneNode() { delete mesh_; }  // the geometry arrays go with geometry_

void SceneNode::create(GraphicsDevice& device, const VertexProgram* vertexProgram) {
    // A node shared by several parents is created once per path; the first call makes its
    // mesh and later calls keep it, so the node always holds exactly one.
    if (triangleCount() != 0 && !mesh_) {
        mesh_ = new NodeMesh(device, vertexProgram, *this);
        mesh_->create();
    }
}

void SceneNode::render(float, const Matrix& world, GraphicsDevice& device, Effect* effect, const ComputeTarget&) {
    if (material_) material_->bind(device, effect);
    if (effect) {
        effect->setMatrix("matWorld", world.data());
        effect->apply();
    }
    if (mesh_ && triangleCount() != 0) {
        mesh_->bind();
        mesh_->draw();
    }
}

}  // namespace vexa
