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

bool SceneNode::collectInstances(const Matrix&, InstanceBatch&) { return false; }

bool SceneNode::collectMeshCopy(const Matrix& world, InstanceBatch& batch) {
    if (mesh_ == nullptr || triangleCount() == 0 || !mesh_->indexBuffer()) return false;
    if ((batch.node != nullptr && batch.node != this) || batch.count >= batch.capacity) return false;
    batch.node = this;
    batch.worlds[batch.count++] = world;
    return true;
}

void SceneNode::renderInstances(const InstanceBatch& batch, GraphicsDevice& device, Effect& effect) {
    if (batch.count == 0 || mesh_ == nullptr) return;
    if (material_) material_->bind(device, &effect);
    // The state one copy after another would leave: the last copy's world matrix.
    effect.setMatrix("matWorld", batch.worlds[batch.count - 1].data());
    static_assert(sizeof(Matrix) == 16 * sizeof(float), "batch worlds are read as consecutive floats");
    if (!effect.setInstanceWorlds(batch.worlds[0].data(), batch.count)) return;
    effect.applyInstanced();
    mesh_->bind();
    mesh_->drawInstanced(batch.count);
}

}  // namespace vexa
