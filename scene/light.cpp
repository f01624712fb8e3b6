/*
 * Derives the light's view and projection from its position, rotation and spot angle, then passes
 * them with the shading values to the effect and publishes the light's view volume in the shared
 * visibility data.
 */
#include "scene/light.h"

#include "gpu/effect.h"
#include "scene/camera.h"
#include "scene/visibility.h"

namespace vexa {

void Light::render(float, const Matrix&, GraphicsDevice&, Effect* effect, const ComputeTarget&) {
    const Matrix world = rotationX(rotation_.x) * rotationY(rotation_.y) * rotationZ(rotation_.z) *
                         translationMatrix(position_);
    spotView_ = inverse(world);
    // Aspect 1 gives a square frustum, with the spot angle as its full opening.
    spotProjection_ = perspectiveFovRH(spotAngle_, 1.0f, nearPlane, farPlane);
    // The matrices are already updated here, so their getters are current even without an effect;
    // the shared volume is not touched then.
    if (!effect) return;
    visibility.light = viewVolumeOf(spotView_ * spotProjection_);
    const float position[3] = {position_.x, position_.y, position_.z};
    const float attenuation[3] = {attenuation_.x, attenuation_.y, attenuation_.z};
    const float colour[3] = {colour_.x, colour_.y, colour_.z};
    effect->setFloat3("v3LightPosition", position);
    effect->setFloat3("v3LightAttenuation", attenuation);
    effect->setFloat3("v3LightColor", colour);
    effect->setMatrix("matSpotLightView", spotView_.data());
    effect->setMatrix("matSpotLightProjection", spotProjection_.data());
}

}  // namespace vexa
