#pragma once
// Pipeline-state objects: a sampler, a rasterizer state and a blend state, each owning
// one backend state made from a plain description.
#include "platform/graphics/graphics_types.h"

namespace vexa {

class GraphicsDevice;

class Sampler {
public:
    explicit Sampler(GraphicsDevice& owner) : owner_(owner) {}
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;
    virtual ~Sampler();

    bool create(const platform::SamplerDesc& desc);
    platform::SamplerHandle state() const { return state_; }

    // The default description with linear filtering and wrap or clamp addressing.
    static platform::SamplerDesc linearWrap();
    static platform::SamplerDesc linearClamp();

private:
    GraphicsDevice& owner_;
    platform::SamplerHandle state_;
};

class RasterizerState {
public:
    explicit RasterizerState(GraphicsDevice& owner) : owner_(owner) {}
    RasterizerState(const RasterizerState&) = delete;
    RasterizerState& operator=(const RasterizerState&) = delete;
    ~RasterizerState();

    bool create(const platform::RasterizerDesc& desc);
    void release();
    void apply() const;  // sets it on the context
    platform::RasterizerStateHandle state() const { return state_; }

private:
    GraphicsDevice& owner_;
    platform::RasterizerStateHandle state_;
};

class BlendState {
public:
    explicit BlendState(GraphicsDevice& owner) : owner_(owner) {}
    BlendState(const BlendState&) = delete;
    BlendState& operator=(const BlendState&) = delete;
    ~BlendState();

    bool create(const platform::BlendDesc& desc);
    void release();
    void apply() const;
    platform::BlendStateHandle state() const { return state_; }

    // Blending on target 0: source alpha over inverse source alpha, colour and alpha alike.
    static platform::BlendDesc alphaBlending();

private:
    GraphicsDevice& owner_;
    platform::BlendStateHandle state_;
};

}  // namespace vexa
