#pragma once
// Materials: optional objects a scene node points to; before the node draws, a material sets
// its variables on the pass's effect.
//
// The material program shades every surface with the roughness and metalness the frame sets
// for all surfaces alike, so a material carries only its diffuse colour; there is no specular
// or emissive term to feed and no material texture in any scene.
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
    const float* diffuseColour() const { return diffuseColour_; }

private:
    float diffuseColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace vexa
