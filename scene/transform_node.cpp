/*
 * Forwards creation and rendering to one optional child, putting the local matrix in front of the
 * incoming world matrix.
 */
#include "scene/transform_node.h"

namespace vexa {

void TransformNode::updateTransform() {
    // The rotation vector is indexed by axis, hence y as yaw, x as pitch, z as roll.
    local_ = translationMatrix(translation_) * yawPitchRoll(rotation_.y, rotation_.x, rotation_.z) *
             scalingMatrix(scale_);
}

void TransformNode::create(GraphicsDevice& device, const VertexProgram* vertexProgram) {
    SceneNode::create(device, vertexProgram);
    if (child_) child_->create(device, vertexProgram);
}

void TransformNode::render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                           const ComputeTarget& target) {
    if (child_) child_->render(progress, local_ * world, device, effect, target);
}

}  // namespace vexa
