/*
 * Stores a translation, rotation and scale for one child, together with the matrix built from
 * them. The setters change only the inputs, so updateTransform must run after them before render
 * uses the new values. The child is a plain pointer that this class does not delete.
 */
#pragma once
// A single child under one local transform: translate, then yaw-pitch-roll, then scale.
#include "scene/scene_node.h"

namespace vexa {

class TransformNode : public SceneNode {
public:
    void create(GraphicsDevice& device, const VertexProgram* vertexProgram) override;
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    void setChild(SceneNode* child) { child_ = child; }
    void setTranslation(const Vector3& t) { translation_ = t; }
    void setRotation(const Vector3& r) { rotation_ = r; }
    void setScale(const Vector3& s) { scale_ = s; }
    // local = T * Rz * Rx * Ry * S
    void updateTransform();

    SceneNode* child() const { return child_; }
    const Vector3& translation() const { return translation_; }
    const Vector3& rotation() const { return rotation_; }
    const Vector3& scale() const { return scale_; }
    const Matrix& local() const { return local_; }

private:
    SceneNode* child_ = nullptr;
    Vector3 translation_;
    Vector3 rotation_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    // Identity until the first updateTransform, so the child receives the world matrix unchanged.
    Matrix local_ = identityMatrix();
};

}  // namespace vexa
