#pragma once
// An Effect is what the scene graph draws with: pixel, vertex and geometry programs compiled
// from one text, addressed as one object. Every setter goes by name to every present stage;
// a stage that does not declare the name ignores it.
//
// The setters and `apply` are virtual so that tools and tests can stand in a recording or
// counting effect for the GPU one.
#include <cstdint>

namespace vexa {

class GraphicsDevice;
class Texture;
class Sampler;
class VertexProgram;

enum EffectStage : std::uint32_t {
    EffectPixelStage = 0x01,
    EffectVertexStage = 0x02,
    EffectGeometryStage = 0x04,
};

class Effect {
public:
    explicit Effect(GraphicsDevice* device);
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // `length` counts bytes; the stored program texts carry no terminating zero.
    virtual bool compile(const char* text, std::uint32_t length, std::uint32_t stageFlags);
    virtual void apply();
    virtual void release();

    virtual void setTexture(const char* name, const Texture* texture);
    virtual void setSampler(const char* name, const Sampler* sampler);
    virtual void setBool(const char* name, bool value);
    virtual void setFloat(const char* name, float value);
    virtual void setFloat2(const char* name, const float* value);
    virtual void setFloat3(const char* name, const float* value);
    virtual void setFloat4(const char* name, const float* value);
    virtual void setMatrix(const char* name, const float* value);

    VertexProgram* vertexProgram() const { return vertexProgram_; }
    std::uint32_t stageFlags() const { return stageFlags_; }

protected:
    GraphicsDevice* device_ = nullptr;
    std::uint32_t stageFlags_ = 0;
    VertexProgram* vertexProgram_ = nullptr;  // the GPU layer's embedded vertex program
};

}  // namespace vexa
