/*
 * Each class here owns one backend state: create() makes it from a description and the destructor
 * releases it through the owner's device. The owner is held by reference, so it must outlive these
 * objects. Rasterizer and blend states put themselves on the context with apply(), while a sampler
 * hands out its handle for a shader program to bind.
 */
#include "gpu/sampler.h"

#include "gpu/graphics_device.h"

namespace vexa {

Sampler::~Sampler() {
    if (owner_.gpu() != nullptr && state_) owner_.gpu()->release(state_);
}

bool Sampler::create(const platform::SamplerDesc& desc) {
    if (owner_.gpu() == nullptr) return false;
    state_ = owner_.gpu()->createSampler(desc);
    return static_cast<bool>(state_);
}

platform::SamplerDesc Sampler::linearWrap() {
    platform::SamplerDesc desc;
    desc.filter = platform::Filter::MinMagMipLinear;
    desc.addressU = desc.addressV = desc.addressW = platform::AddressMode::Wrap;
    return desc;
}

platform::SamplerDesc Sampler::linearClamp() {
    platform::SamplerDesc desc;
    desc.filter = platform::Filter::MinMagMipLinear;
    desc.addressU = desc.addressV = desc.addressW = platform::AddressMode::Clamp;
    return desc;
}

RasterizerState::~RasterizerState() { release(); }

bool RasterizerState::create(const platform::RasterizerDesc& desc) {
    if (owner_.gpu() == nullptr) return false;
    state_ = owner_.gpu()->createRasterizerState(desc);
    return static_cast<bool>(state_);
}

void RasterizerState::release() {
    if (owner_.gpu() != nullptr && state_) owner_.gpu()->release(state_);
    // Emptying the handle lets release() run again, as it does when the destructor follows an
    // explicit call, without releasing the state twice.
    state_ = {};
}

void RasterizerState::apply() const {
    if (owner_.gpu() != nullptr) owner_.gpu()->setRasterizerState(state_);
}

BlendState::~BlendState() { release(); }

bool BlendState::create(const platform::BlendDesc& desc) {
    if (owner_.gpu() == nullptr) return false;
    state_ = owner_.gpu()->createBlendState(desc);
    return static_cast<bool>(state_);
}

void BlendState::release() {
    if (owner_.gpu() != nullptr && state_) owner_.gpu()->release(state_);
    state_ = {};
}

void BlendState::apply() const {
    if (owner_.gpu() != nullptr) owner_.gpu()->setBlendState(state_);
}

platform::BlendDesc BlendState::alphaBlending() {
    platform::BlendDesc desc;
    platform::RenderTargetBlendDesc& target = desc.renderTarget[0];
    target.blendEnable = true;
    // With a source alpha of 0.25, the colour becomes 0.25 of the source plus 0.75 of the target.
    // Alpha uses the same factors, so over a target alpha of 1 it becomes 0.0625 + 0.75 = 0.8125.
    target.srcBlend = target.srcBlendAlpha = platform::BlendFactor::SrcAlpha;
    target.destBlend = target.destBlendAlpha = platform::BlendFactor::InvSrcAlpha;
    target.blendOp = target.blendOpAlpha = platform::BlendOp::Add;
    target.writeMask = 0x0F;
    return desc;
}

}  // namespace vexa
