/*
 * Passes creation and drawing on to the children in the order they were added. Rendering uses the
 * stored local matrix, so updateTransform must run after a rotation change for it to show. A null
 * child takes a slot but is skipped.
 */
#include "scene/group_node.h"

namespace vexa {

bool GroupNode::addChild(SceneNode* child) {
    if (childCount_ >= maxChildren) return false;
    children_[childCount_++] = child;
    return true;
}

void GroupNode::updateTransform() {
    local_ = translationMatrix(translation_) * rotationX(rotation_.x) * rotationY(rotation_.y) *
             rotationZ(rotation_.z) * scalingMatrix(scale_);
}

void GroupNode::create(GraphicsDevice& device, const VertexProgram* vertexProgram) {
    SceneNode::create(device, vertexProgram);
    for (std::uint32_t i = 0; i < childCount_; ++i)
        if (children_[i]) children_[i]->create(device, vertexProgram);
}

void GroupNode::render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                       const ComputeTarget& target) {
    // The group's own transform applies first, then the parent's.
    const Matrix childWorld = local_ * world;
    for (std::uint32_t i = 0; i < childCount_; ++i)
        if (children_[i]) children_[i]->render(progress, childWorld, device, effect, target);
}

}  // namespace vexa
