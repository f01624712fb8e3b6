#pragma once
// An Effect is what the scene graph draws with: pixel, vertex and geometry programs compiled
// from one text with the entry points "ps_main", "vs_main" and "gs_main", addressed as one
// object. Every setter goes by name to every present stage, in the order pixel, vertex,
// geometry; a stage that does not declare the name ignores it.
//
// The setters and `apply` are virtual so that tools and tests can stand in a recording or
// counting effect for the GPU one.
#include <cstdint>

#include "gpu/shader_program.h"

namespace vexa {

class GraphicsDevice;
class ResourceViews;
class Sampler;

enum EffectStage : std::uint32_t {
    EffectPixelStage = 0x01,
    EffectVertexStage = 0x02,
    EffectGeometryStage = 0x04,
};

class Effect {
public:
    explicit Effect(GraphicsDevice& device);
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // `length` counts bytes (the stored program texts carry no terminating zero). Stops at
    // the first stage that fails; the stages compiled before stay compiled.
    bool compile(const char* text, std::uint32_t length, std::uint32_t stageFlags);
    // What the compiler said about the stages of the last compile.
    std::string compileLog() const;
    // Exchanges the compiled stages with `other` (see ShaderProgram::swapCompiled).
    void swapCompiled(Effect& other);
    // Binds the present stages; without a geometry stage it clears the geometry-shader slot
    // so no geometry shader of an earlier draw stays bound.
    virtual void apply();
    void release();

    // Binds the texture's shader-resource view, or unbinds the named slot for null.
    virtual void setTexture(const char* name, const ResourceViews* texture);
    virtual void setSampler(const char* name, const Sampler* sampler);
    virtual void setBool(const char* name, bool value);  // a 32-bit 0 or 1
    virtual void setFloat(const char* name, float value);
    virtual void setFloat2(const char* name, const float* value);
    virtual void setFloat3(const char* name, const float* value);
    virtual void setFloat4(const char* name, const float* value);
    virtual void setMatrix(const char* name, const float* value);  // 16 floats, rows

    const VertexProgram& vertexProgram() const { return vertexProgram_; }
    const PixelProgram& pixelProgram() const { return pixelProgram_; }
    const GeometryProgram& geometryProgram() const { return geometryProgram_; }
    std::uint32_t stageFlags() const { return stageFlags_; }
    GraphicsDevice& device() const { return device_; }

private:
    template <typename Call>
    void forEachStage(Call call);

    GraphicsDevice& device_;
    std::uint32_t stageFlags_ = 0;
    PixelProgram pixelProgram_;
    VertexProgram vertexProgram_;
    GeometryProgram geometryProgram_;
};

}  // namespace vexa
