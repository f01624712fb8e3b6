#pragma once
// Draws its child `count` times with a transform that advances from copy to copy, plus a
// random jitter per drawn copy. The generator is reseeded on every render, so the copies are
// the same in every frame and pass.
#include <cstdint>

#include "scene/scene_node.h"

namespace vexa {

class RepeatNode : public SceneNode {
public:
    void create(GraphicsDevice& device, const VertexProgram* vertexProgram) override;
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    void setChild(SceneNode* child) { child_ = child; }
    void setCumulative(bool cumulative) { cumulative_ = cumulative ? 1u : 0u; }
    void setSeed(std::uint16_t seed) { seed_ = seed; }
    // Copies below `first` advance the transform but are not drawn.
    void setRange(std::uint32_t first, std::uint32_t count) { first_ = first, count_ = count; }
    void setStepTranslation(const Vector3& v) { stepTranslation_ = v; }
    void setStepRotation(const Vector3& v) { stepRotation_ = v; }
    void setStepScale(const Vector3& v) { stepScale_ = v; }
    void setTranslationJitter(const Vector3& v) { translationJitter_ = v; }

    SceneNode* child() const { return child_; }
    std::uint32_t first() const { return first_; }
    std::uint32_t count() const { return count_; }
    std::uint16_t seed() const { return seed_; }
    bool cumulative() const { return cumulative_ != 0; }
    const Vector3& stepTranslation() const { return stepTranslation_; }
    const Vector3& stepRotation() const { return stepRotation_; }
    const Vector3& stepScale() const { return stepScale_; }
    const Vector3& translationJitter() const { return translationJitter_; }

private:
    std::uint32_t cumulative_ = 0;
    std::uint16_t seed_ = 0;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 2;
    SceneNode* child_ = nullptr;
    Vector3 stepTranslation_;
    Vector3 stepRotation_;
    Vector3 stepScale_{1.0f, 1.0f, 1.0f};
    Vector3 translationJitter_;
    Vector3 scaleJitter_;  // no setter; stays 0
};

}  // namespace vexa
