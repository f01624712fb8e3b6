/*
 * Blends two position keys and two rotation keys into a pose, then derives view and projection
 * matrices and their inverses from it. Rendering draws nothing: it fills the camera's record,
 * publishes the view volume in the shared visibility data and hands the matrices to the effect.
 */
#include "scene/camera.h"

#include "gpu/effect.h"
#include "scene/visibility.h"

namespace vexa {

namespace {

Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
    // `t` is not clamped, so values outside 0..1 extrapolate; from 2 to 6, 0.25 gives 3 and 1.5
    // gives 8.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

void Camera::addPositionKey(const Vector3& position) {
    if (positionKeyCount_ < 2) positionKeys_[positionKeyCount_++] = position;
}

void Camera::addRotationKey(const Vector3& rotation) {
    if (rotationKeyCount_ < 2) rotationKeys_[rotationKeyCount_++] = rotation;
}

// Both slots are read whatever the key count; a key never added counts as (0, 0, 0).
Vector3 Camera::positionAt(float progress) const { return lerp(positionKeys_[0], positionKeys_[1], progress); }
Vector3 Camera::rotationAt(float progress) const { return lerp(rotationKeys_[0], rotationKeys_[1], progress); }

void Camera::render(float progress, const Matrix&, GraphicsDevice&, Effect* effect, const ComputeTarget& target) {
    // Leaving before any write keeps the record and the view volume of the previous render.
    if (!effect) return;
    const Vector3 position = positionAt(progress), rotation = rotationAt(progress);
    // Rotation comes before translation, so the camera turns about its own position, not the world
    // origin.
    const Matrix world = rotationX(rotation.x) * rotationY(rotation.y) * rotationZ(rotation.z) *
                         translationMatrix(position);
    const float aspect = static_cast<float>(target.width()) / static_cast<float>(target.height());
    const float fovY = fieldOfView_ * degreesToRadians;

    state_.position = position;
    state_.inverseView = world;
    state_.view = inverse(world);
    state_.projection = perspectiveFovRH(fovY, aspect, nearPlane, farPlane);
    state_.inverseProjection = inverse(state_.projection);
    visibility.camera = viewVolumeOf(state_.view * state_.projection);

    const float positionValue[3] = {position.x, position.y, position.z};
    effect->setMatrix("matView", state_.view.data());
    effect->setMatrix("matInvView", state_.inverseView.data());
    effect->setMatrix("matProjection", state_.projection.data());
    effect->setMatrix("matInvProjection", state_.inverseProjection.data());
    effect->setFloat3("v3CameraPosition", positionValue);
}

}  // namespace vexa
