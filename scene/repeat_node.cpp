/*
 * Walks through the copies, carrying a transform from one to the next and rendering the child with
 * random jitter under it. The step either compounds in the previous copy's space or is summed and
 * rebuilt from totals.
 */
#include "scene/repeat_node.h"

#include "runtime/random.h"

namespace vexa {

void RepeatNode::create(GraphicsDevice& device, const VertexProgram* vertexProgram) {
    if (child_) child_->create(device, vertexProgram);
}

void RepeatNode::render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                        const ComputeTarget& target) {
    Matrix m = identityMatrix();
    Vector3 translation, rotation, scale{1.0f, 1.0f, 1.0f};
    setRandomSeed(seed_);
    for (std::uint32_t i = 0; i < count_; ++i) {
        // Skipped copies take no random numbers, so changing the first index shifts the jitter
        // among the copies: with first 2, copy 2 gets the first six values.
        if (i >= first_) {
            // Drawn in this order: translation z, y, x, then scale z, y, x.
            const float r1 = randomRange(-1.0f, 1.0f), r2 = randomRange(-1.0f, 1.0f), r3 = randomRange(-1.0f, 1.0f);
            const Matrix jitterT = translationMatrix(r3 * translationJitter_.x, r2 * translationJitter_.y,
                                                     r1 * translationJitter_.z);
            const float r4 = randomRange(-1.0f, 1.0f), r5 = randomRange(-1.0f, 1.0f), r6 = randomRange(-1.0f, 1.0f);
            const Matrix jitterS = scalingMatrix(r6 * scaleJitter_.x + 1.0f, r5 * scaleJitter_.y + 1.0f,
                                                 r4 * scaleJitter_.z + 1.0f);
            // Jitter applies before the copy's transform, so the copy's own scale and rotation act
            // on it too.
            if (child_) child_->render(progress, jitterS * jitterT * m * world, device, effect, target);
        }
        if (!cumulative_) {
            // The step goes in front, so it runs inside the previous copy's space. With
            // translation 1 and scale 2 on x, the copies' origins lie at 0, 2 and 6.
            m = translationMatrix(stepTranslation_) * yawPitchRoll(stepRotation_.y, stepRotation_.x, stepRotation_.z) *
                scalingMatrix(stepScale_) * m;
        } else {
            // With the same step, the origins lie at 0, 1 and 2 and the scales are 1, 2 and 4,
            // because scaling precedes the summed translation.
            translation.x += stepTranslation_.x, translation.y += stepTranslation_.y,
                translation.z += stepTranslation_.z;
            rotation.x += stepRotation_.x, rotation.y += stepRotation_.y, rotation.z += stepRotation_.z;
            scale.x *= stepScale_.x, scale.y *= stepScale_.y, scale.z *= stepScale_.z;
            m = scalingMatrix(scale) * yawPitchRoll(rotation.y, rotation.x, rotation.z) *
                translationMatrix(translation);
        }
    }
}

}  // namespace vexa
