/*
 * Sends a material's colours and shininess to an effect by variable name, then applies the effect
 * once.
 */
#include "gpu/phong_material.h"

#include "gpu/effect.h"

namespace vexa {

void Material::bind(GraphicsDevice&, Effect*) {}

void PhongMaterial::bind(GraphicsDevice&, Effect* effect) {
    if (!effect) return;
    // Both textures are set to none together with their switches, so neither setting carries over
    // from a material bound earlier.
    effect->setTexture("texDiffuse", nullptr);
    effect->setBool("bUseDiffuseTexture", false);
    effect->setTexture("texNormalMap", nullptr);
    effect->setBool("bUseNormalMap", false);
    effect->setFloat4("v4DiffuseColor", diffuseColour_);
    effect->setFloat4("v4EmissiveColor", emissiveColour_);
    effect->setFloat4("v4SpecularColor", specularColour_);
    effect->setFloat("fSpecularShininess", shininess_);
    // Applying comes last so that it follows every value set above.
    effect->apply();
}

void PhongMaterial::setDiffuseColour(float r, float g, float b, float a) {
    diffuseColour_[0] = r, diffuseColour_[1] = g, diffuseColour_[2] = b, diffuseColour_[3] = a;
}

void PhongMaterial::setSpecularColour(float r, float g, float b, float a) {
    specularColour_[0] = r, specularColour_[1] = g, specularColour_[2] = b, specularColour_[3] = a;
}

}  // namespace vexa
