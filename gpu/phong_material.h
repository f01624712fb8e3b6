#pragma once
// Materials: optional objects a scene node points to; before the node draws, a material sets
// its variables on the pass's effect.
//
// The material program shades every surface with the roughness and metalness the frame sets
// for all surfaces alike and reads only the diffuse colour and the normal-map switch and
// texture; the specular colour, shininess, emissive colour and diffuse texture are set all the
// same, as the material's full set of variables, and no program declares them (strict mode
// lists them). No scene gives a material an image, so its textures are always none.
namespace vexa {

class Effect;
class GraphicsDevice;

class Material {
public:
    virtual ~Material() = default;
    virtual void bind(GraphicsDevice& device, Effect* effect);
};

class PhongMaterial : public Material {
public:
    // Without an effect nothing is set and nothing applied.
    void bind(GraphicsDevice& device, Effect* effect) override;

    void setDiffuseColour(float r, float g, float b, float a);
    void setSpecularColour(float r, float g, float b, float a);
    void setShininess(float shininess) { shininess_ = shininess; }

    const float* diffuseColour() const { return diffuseColour_; }
    const float* specularColour() const { return specularColour_; }
    float shininess() const { return shininess_; }

private:
    float diffuseColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float emissiveColour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // no setter: always black
    float specularColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shininess_ = 0.0f;
};

}  // namespace vexa
