#pragma once
// The scene's one light: a point light for shading and a spot-light frustum for the shadow
// map. It looks along its own -z axis from its position.
#include "scene/scene_node.h"

namespace vexa {

class Light : public SceneNode {
public:
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    void setPosition(const Vector3& v) { position_ = v; }
    void setRotation(const Vector3& v) { rotation_ = v; }
    void setAttenuation(const Vector3& v) { attenuation_ = v; }
    void setColour(const Vector3& v) { colour_ = v; }
    void setSpotAngle(float radians) { spotAngle_ = radians; }

    const Vector3& position() const { return position_; }
    const Vector3& rotation() const { return rotation_; }
    float spotAngle() const { return spotAngle_; }
    // The shadow frustum of the last render.
    const Matrix& spotView() const { return spotView_; }
    const Matrix& spotProjection() const { return spotProjection_; }

private:
    Vector3 position_;
    Vector3 rotation_;
    Vector3 attenuation_{1.0f, 0.0f, 0.0f};
    Vector3 colour_{1.0f, 1.0f, 1.0f};
    float spotAngle_ = 1.0f;
    Matrix spotView_ = identityMatrix();
    Matrix spotProjection_ = identityMatrix();
};

}  // namespace vexa
