#include "scene/repeat_node.h"

#include <algorithm>

#include "gpu/effect.h"
#include "runtime/random.h"

namespace vexa {

void RepeatNode::create(GraphicsDevice& device, const VertexProgram* vertexProgram) {
    if (child_) child_->create(device, vertexProgram);
}

template <typename Visit>
bool RepeatNode::forEachCopy(const Matrix& world, Visit visit) {
    Matrix m = identityMatrix();
    Vector3 translation, rotation, scale{1.0f, 1.0f, 1.0f};
    setRandomSeed(seed_);
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (i >= first_) {
            // Drawn in this order: translation z, y, x, then scale z, y, x.
            const float r1 = randomRange(-1.0f, 1.0f), r2 = randomRange(-1.0f, 1.0f), r3 = randomRange(-1.0f, 1.0f);
            const Matrix jitterT = translationMatrix(r3 * translationJitter_.x, r2 * translationJitter_.y,
                                                     r1 * translationJitter_.z);
            const float r4 = randomRange(-1.0f, 1.0f), r5 = randomRange(-1.0f, 1.0f), r6 = randomRange(-1.0f, 1.0f);
            const Matrix jitterS = scalingMatrix(r6 * scaleJitter_.x + 1.0f, r5 * scaleJitter_.y + 1.0f,
                                                 r4 * scaleJitter_.z + 1.0f);
            if (!visit(jitterS * jitterT * m * world)) return false;
        }
        if (!cumulative_) {
            m = translationMatrix(stepTranslation_) *
                yawPitchRoll(stepRotation_.y, stepRotation_.x, stepRotation_.z) * scalingMatrix(stepScale_) * m;
        } else {
            translation.x += stepTranslation_.x, translation.y += stepTranslation_.y, translation.z += stepTranslation_.z;
            rotation.x += stepRotation_.x, rotation.y += stepRotation_.y, rotation.z += stepRotation_.z;
            scale.x *= stepScale_.x, scale.y *= stepScale_.y, scale.z *= stepScale_.z;
            m = scalingMatrix(scale) * yawPitchRoll(rotation.y, rotation.x, rotation.z) * translationMatrix(translation);
        }
    }
    return true;
}

void RepeatNode::render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                        const ComputeTarget& target) {
    if (effect != nullptr && effect->instanceCapacity() > 1 && renderInstanced(world, device, *effect)) return;
    forEachCopy(world, [&](const Matrix& copy) {
        if (child_) child_->render(progress, copy, device, effect, target);
        return true;
    });
}

bool RepeatNode::collectInstances(const Matrix& world, InstanceBatch& batch) {
    return child_ != nullptr &&
           forEachCopy(world, [&](const Matrix& copy) { return child_->collectInstances(copy, batch); });
}

bool RepeatNode::renderInstanced(const Matrix& world, GraphicsDevice& device, Effect& effect) {
    // Only the outermost repeat of a batch draws (main thread only), so one store serves all.
    constexpr std::uint32_t maxBatch = 1024;
    static Matrix worlds[maxBatch];
    InstanceBatch batch{nullptr, worlds, 0, std::min(effect.instanceCapacity(), maxBatch)};
    // A tree that cannot be batched is drawn copy by copy: `render` reseeds the generator, so
    // the draws of the attempt leave no trace.
    if (!collectInstances(world, batch) || batch.count < 2) return false;
    batch.node->renderInstances(batch, device, effect);
    return true;
}

}  // namespace vexa
