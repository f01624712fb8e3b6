#pragma once
// A node with up to 64 children drawn in order under one local transform.
#include <cstdint>

#include "scene/scene_node.h"

namespace vexa {

class GroupNode : public SceneNode {
public:
    static constexpr std::uint32_t maxChildren = 64;

    void create(GraphicsDevice& device, const VertexProgram* vertexProgram) override;
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    // Children are not owned. A 65th child is refused (returns false) rather than written
    // past the table.
    bool addChild(SceneNode* child);
    void setRotation(const Vector3& rotation) { rotation_ = rotation; }
    // local = T(translation) * Rx * Ry * Rz * S(scale)
    void updateTransform();

    std::uint32_t childCount() const { return childCount_; }
    SceneNode* child(std::uint32_t i) const { return i < childCount_ ? children_[i] : nullptr; }
    const Matrix& local() const { return local_; }
    const Vector3& rotation() const { return rotation_; }

private:
    std::uint32_t childCount_ = 0;
    SceneNode* children_[maxChildren] = {};
    Vector3 translation_;
    Vector3 rotation_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    Matrix local_ = identityMatrix();
};

}  // namespace vexa
