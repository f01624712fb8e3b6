#pragma once
// The camera and the record of its last render. Between two keys the camera moves linearly
// with the scene's progress; it looks along its own -z axis. The frame code reads the record
// of the scene's camera (its `state`) for the passes after the geometry.
#include <cstdint>

#include "scene/scene_node.h"

namespace vexa {

// The values a camera render set: position and matrices.
struct CameraState {
    Vector3 position;
    Matrix view;
    Matrix inverseView;
    Matrix projection;
    Matrix inverseProjection;
};

constexpr float degreesToRadians = 0.017453292f;
constexpr float nearPlane = 0.01f;
constexpr float farPlane = 3000.0f;

class Camera : public SceneNode {
public:
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    // Two keys of each kind: key 0 for progress 0, key 1 for progress 1. Further keys are
    // ignored.
    void addPositionKey(const Vector3& position);
    void addRotationKey(const Vector3& rotation);
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }

    // The camera's pose at a progress, as render computes it.
    Vector3 positionAt(float progress) const;
    Vector3 rotationAt(float progress) const;
    float fieldOfView() const { return fieldOfView_; }
    // The values of the last render with an effect (all zero before the first).
    const CameraState& state() const { return state_; }

private:
    Vector3 positionKeys_[2];
    Vector3 rotationKeys_[2];
    std::uint32_t positionKeyCount_ = 0;
    std::uint32_t rotationKeyCount_ = 0;
    float fieldOfView_ = 0.0f;
    CameraState state_;
};

}  // namespace vexa
