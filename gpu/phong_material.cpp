#include "gpu/phong_material.h"

#include "gpu/effect.h"

namespace vexa {

void Material::bind(GraphicsDevice&, Effect*) {}

void PhongMaterial::bind(GraphicsDevice&, Effect* effect) {
    if (!effect) return;
    effect->setBool("bUseNormalMap", false);
    effect->setFloat4("v4DiffuseColor", diffuseColour_);
    effect->apply();
}

void PhongMaterial::setDiffuseColour(float r, float g, float b, float a) {
    diffuseColour_[0] = r, diffuseColour_[1] = g, diffuseColour_[2] = b, diffuseColour_[3] = a;
}

}  // namespace vexa
