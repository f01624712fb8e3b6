#pragma once
// Materials: optional objects a scene node points to. They make their textures when the scene
// is created and set their variables on the pass's effect before the node draws.
namespace vexa {

class Effect;
class GraphicsDevice;
class Image;
class Texture;

class Material {
public:
    virtual ~Material() = default;
    virtual void create(GraphicsDevice& device);
    virtual void bind(GraphicsDevice& device, Effect* effect);
};

class PhongMaterial : public Material {
public:
    ~PhongMaterial() override;
    void create(GraphicsDevice& device) override;
    void bind(GraphicsDevice& device, Effect* effect) override;

    void setDiffuseColour(float r, float g, float b, float a);
    void setSpecularColour(float r, float g, float b, float a);
    void setShininess(float shininess) { shininess_ = shininess; }

    const float* diffuseColour() const { return diffuseColour_; }
    const float* specularColour() const { return specularColour_; }
    float shininess() const { return shininess_; }

private:
    // No scene sets the images or the emissive colour; the texture path stays complete.
    Image* diffuseImage_ = nullptr;
    Image* normalMapImage_ = nullptr;
    float diffuseColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float emissiveColour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float specularColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shininess_ = 0.0f;
    Texture* diffuseTexture_ = nullptr;
    Texture* normalMapTexture_ = nullptr;
};

}  // namespace vexa
