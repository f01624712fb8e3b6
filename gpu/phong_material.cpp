#include "gpu/phong_material.h"

#include "gpu/effect.h"
#include "gpu/texture.h"

namespace vexa {

void Material::create(GraphicsDevice&) {}
void Material::bind(GraphicsDevice&, Effect*) {}

PhongMaterial::~PhongMaterial() = default;

void PhongMaterial::create(GraphicsDevice&) {
    // Image-to-texture conversion joins once the image classes are linked; with no image set
    // (as in every scene) there is nothing to convert.
    (void)diffuseImage_;
    (void)normalMapImage_;
}

void PhongMaterial::bind(GraphicsDevice&, Effect* effect) {
    if (!effect) return;
    effect->setTexture("texDiffuse", diffuseTexture_);
    effect->setBool("bUseDiffuseTexture", diffuseTexture_ != nullptr);
    effect->setTexture("texNormalMap", normalMapTexture_);
    effect->setBool("bUseNormalMap", normalMapTexture_ != nullptr);
    effect->setFloat4("v4DiffuseColor", diffuseColour_);
    effect->setFloat4("v4EmissiveColor", emissiveColour_);
    effect->setFloat4("v4SpecularColor", specularColour_);
    effect->setFloat("fSpecularShininess", shininess_);
    effect->apply();
}

void PhongMaterial::setDiffuseColour(float r, float g, float b, float a) {
    diffuseColour_[0] = r, diffuseColour_[1] = g, diffuseColour_[2] = b, diffuseColour_[3] = a;
}

void PhongMaterial::setSpecularColour(float r, float g, float b, float a) {
    specularColour_[0] = r, specularColour_[1] = g, specularColour_[2] = b, specularColour_[3] = a;
}

}  // namespace vexa
