/*
 * Hands out made-up handles for resources and turns draw calls into records. Buffers are the
 * exception among the resources: their initial data pointer is kept, so that a later draw can look
 * up the bound vertex buffer and name its data. Each draw goes through record, which stores it
 * first and then notifies the callback.
 */
#include "scene/draw_recorder.h"

namespace vexa {

// Increments before returning, so the first handle is 1 and does not have the value 0 that the
// draws treat as no buffer.
std::uint32_t DrawRecorder::nextHandle() { return ++handles_; }

platform::TextureHandle DrawRecorder::createTexture2D(const platform::TextureDesc&, const platform::SubresourceData*) {
    return {nextHandle()};
}
platform::ShaderResourceViewHandle DrawRecorder::createShaderResourceView(platform::TextureHandle,
                                                                          const platform::ShaderResourceViewDesc&) {
    return {nextHandle()};
}
platform::RenderTargetViewHandle DrawRecorder::createRenderTargetView(platform::TextureHandle,
                                                                      const platform::TargetViewDesc&) {
    return {nextHandle()};
}
platform::UnorderedAccessViewHandle DrawRecorder::createUnorderedAccessView(platform::TextureHandle,
                                                                            const platform::TargetViewDesc&) {
    return {nextHandle()};
}
platform::DepthStencilViewHandle DrawRecorder::createDepthStencilView(platform::TextureHandle,
                                                                      const platform::TargetViewDesc&) {
    return {nextHandle()};
}

platform::BufferHandle DrawRecorder::createBuffer(const platform::BufferDesc& desc, const void* initial) {
    buffers_.push_back({initial, desc.byteWidth});
    // Buffer handles count separately from the others: the first buffer is 1 and sits at index 0.
    // The value doubles as the lookup key, so entries must not be removed or reordered.
    return {static_cast<std::uint32_t>(buffers_.size())};
}

platform::ShaderHandle DrawRecorder::compileShader(const platform::ShaderSource&, platform::ShaderReflection&,
                                                   std::string* messages) {
    // The returned handle is empty and the reflection is left untouched; the message tells the
    // caller why.
    if (messages) *messages = "programs are not compiled by the draw recorder";
    return {};
}

platform::InputLayoutHandle DrawRecorder::createInputLayout(const platform::InputElementDesc*, std::uint32_t,
                                                            platform::ShaderHandle) {
    return {nextHandle()};
}
platform::SamplerHandle DrawRecorder::createSampler(const platform::SamplerDesc&) { return {nextHandle()}; }
platform::RasterizerStateHandle DrawRecorder::createRasterizerState(const platform::RasterizerDesc&) {
    return {nextHandle()};
}
platform::BlendStateHandle DrawRecorder::createBlendState(const platform::BlendDesc&) { return {nextHandle()}; }

void DrawRecorder::record(const Draw& draw) {
    draws.push_back(draw);
    // The callback finds the new draw already at the end of draws. It receives the caller's
    // object, not the vector's element, so changing draws inside it does not invalidate its
    // argument.
    if (onDraw) onDraw(draw);
}

void DrawRecorder::draw(std::uint32_t vertexCount, std::uint32_t) {
    const std::uint32_t b = vertexBuffer_.value;
    // Handle 3 reads buffers_[2]; a value of 0 or one beyond the list records null data instead of
    // reading outside it.
    record({b && b <= buffers_.size() ? buffers_[b - 1].initial : nullptr, 0, vertexCount});
}

void DrawRecorder::drawIndexed(std::uint32_t indexCount, std::uint32_t, std::int32_t) {
    const std::uint32_t b = vertexBuffer_.value;
    // The index count fills the second field and the vertex count stays 0, the reverse of draw.
    // First index and base vertex are not recorded.
    record({b && b <= buffers_.size() ? buffers_[b - 1].initial : nullptr, indexCount, 0});
}

}  // namespace vexa
