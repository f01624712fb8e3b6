/*
 * Forwards each call to a wrapped device, or stands in for one when there is none. Which of the
 * two applies depends on inner_, set at construction, and every method tests it first. Without an
 * inner device, creation calls draw from one shared counter through nextHandle(), compileShader
 * and readTexture report failure, queries give fixed answers and the remaining calls do nothing.
 * Forwarding goes one way: calls the inner device makes on itself do not reach an override in a
 * class derived from this one.
 */
#include "platform/graphics/null_gpu_device.h"

namespace vexa::platform {

// Standalone, desc and initial are not looked at, so a bad description goes unnoticed. The counter
// is incremented before it is returned, so the first object gets 1.
TextureHandle NullGpuDevice::createTexture2D(const TextureDesc& desc, const SubresourceData* initial) {
    if (inner_ != nullptr) return inner_->createTexture2D(desc, initial);
    return {nextHandle()};
}

// The counter is shared by the kinds of object: a texture created first gets 1 and a view of it
// gets 2. Standalone the texture handle is not checked, so even a null one yields a view.
ShaderResourceViewHandle NullGpuDevice::createShaderResourceView(TextureHandle texture,
                                                                 const ShaderResourceViewDesc& desc) {
    if (inner_ != nullptr) return inner_->createShaderResourceView(texture, desc);
    return {nextHandle()};
}

// Handles pass through untranslated in both directions, so over an inner device callers hold that
// device's own values and the counter here stays unused.
RenderTargetViewHandle NullGpuDevice::createRenderTargetView(TextureHandle texture, const TargetViewDesc& desc) {
    if (inner_ != nullptr) return inner_->createRenderTargetView(texture, desc);
    return {nextHandle()};
}

UnorderedAccessViewHandle NullGpuDevice::createUnorderedAccessView(TextureHandle texture, const TargetViewDesc& desc) {
    if (inner_ != nullptr) return inner_->createUnorderedAccessView(texture, desc);
    return {nextHandle()};
}

DepthStencilViewHandle NullGpuDevice::createDepthStencilView(TextureHandle texture, const TargetViewDesc& desc) {
    if (inner_ != nullptr) return inner_->createDepthStencilView(texture, desc);
    return {nextHandle()};
}

BufferHandle NullGpuDevice::createBuffer(const BufferDesc& desc, const void* initial) {
    if (inner_ != nullptr) return inner_->createBuffer(desc, initial);
    return {nextHandle()};
}

// The one creation call that yields a null handle standalone, so callers need a path for it. There
// reflection is left as it was passed in, and messages, which may be null, has its previous text
// replaced.
ShaderHandle NullGpuDevice::compileShader(const ShaderSource& source, ShaderReflection& reflection,
                                          std::string* messages) {
    if (inner_ != nullptr) return inner_->compileShader(source, reflection, messages);
    if (messages != nullptr) *messages = "the null graphics device compiles nothing";
    return {};
}

// Standalone the vertex shader is not checked, so a layout can be made although compileShader
// gives only null shaders there.
InputLayoutHandle NullGpuDevice::createInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                                   ShaderHandle vertexShader) {
    if (inner_ != nullptr) return inner_->createInputLayout(elements, count, vertexShader);
    return {nextHandle()};
}

SamplerHandle NullGpuDevice::createSampler(const SamplerDesc& desc) {
    if (inner_ != nullptr) return inner_->createSampler(desc);
    return {nextHandle()};
}

RasterizerStateHandle NullGpuDevice::createRasterizerState(const RasterizerDesc& desc) {
    if (inner_ != nullptr) return inner_->createRasterizerState(desc);
    return {nextHandle()};
}

BlendStateHandle NullGpuDevice::createBlendState(const BlendDesc& desc) {
    if (inner_ != nullptr) return inner_->createBlendState(desc);
    return {nextHandle()};
}

// The static type of the handle picks the overload, here and on the inner device. Standalone there
// is nothing to free, and the counter is not wound back, so a released value does not come round
// again until 32 bits wrap.
void NullGpuDevice::release(TextureHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(ShaderResourceViewHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(RenderTargetViewHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(UnorderedAccessViewHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(DepthStencilViewHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(BufferHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(InputLayoutHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(ShaderHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(SamplerHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(RasterizerStateHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

void NullGpuDevice::release(BlendStateHandle handle) {
    if (inner_ != nullptr) inner_->release(handle);
}

// The state setters keep no copy of what they are given. A derived device that needs the current
// state must override them and remember it itself.
void NullGpuDevice::setViewport(const Viewport& viewport) {
    if (inner_ != nullptr) inner_->setViewport(viewport);
}

void NullGpuDevice::setRenderTargets(std::uint32_t count, const RenderTargetViewHandle* views,
                                     DepthStencilViewHandle depth) {
    if (inner_ != nullptr) inner_->setRenderTargets(count, views, depth);
}

void NullGpuDevice::setRasterizerState(RasterizerStateHandle state) {
    if (inner_ != nullptr) inner_->setRasterizerState(state);
}

void NullGpuDevice::setBlendState(BlendStateHandle state) {
    if (inner_ != nullptr) inner_->setBlendState(state);
}

void NullGpuDevice::setInputLayout(InputLayoutHandle layout) {
    if (inner_ != nullptr) inner_->setInputLayout(layout);
}

void NullGpuDevice::setVertexBuffer(BufferHandle buffer, std::uint32_t stride, std::uint32_t offset) {
    if (inner_ != nullptr) inner_->setVertexBuffer(buffer, stride, offset);
}

void NullGpuDevice::setIndexBuffer(BufferHandle buffer, Format format, std::uint32_t offset) {
    if (inner_ != nullptr) inner_->setIndexBuffer(buffer, format, offset);
}

void NullGpuDevice::setPrimitiveTopology(PrimitiveTopology topology) {
    if (inner_ != nullptr) inner_->setPrimitiveTopology(topology);
}

void NullGpuDevice::setShader(ShaderStage stage, ShaderHandle shader) {
    if (inner_ != nullptr) inner_->setShader(stage, shader);
}

void NullGpuDevice::setConstantBuffer(ShaderStage stage, std::uint32_t slot, BufferHandle buffer) {
    if (inner_ != nullptr) inner_->setConstantBuffer(stage, slot, buffer);
}

void NullGpuDevice::setShaderResource(ShaderStage stage, std::uint32_t slot, ShaderResourceViewHandle view) {
    if (inner_ != nullptr) inner_->setShaderResource(stage, slot, view);
}

void NullGpuDevice::setSampler(ShaderStage stage, std::uint32_t slot, SamplerHandle sampler) {
    if (inner_ != nullptr) inner_->setSampler(stage, slot, sampler);
}

void NullGpuDevice::setUnorderedAccessView(std::uint32_t slot, UnorderedAccessViewHandle view) {
    if (inner_ != nullptr) inner_->setUnorderedAccessView(slot, view);
}

void NullGpuDevice::clearRenderTarget(RenderTargetViewHandle view, const float colour[4]) {
    if (inner_ != nullptr) inner_->clearRenderTarget(view, colour);
}

void NullGpuDevice::clearDepthStencil(DepthStencilViewHandle view, std::uint32_t clearFlags, float depth,
                                      std::uint8_t stencil) {
    if (inner_ != nullptr) inner_->clearDepthStencil(view, clearFlags, depth, stencil);
}

void NullGpuDevice::clearUnorderedAccessFloat(UnorderedAccessViewHandle view, const float values[4]) {
    if (inner_ != nullptr) inner_->clearUnorderedAccessFloat(view, values);
}

// The three calls draw, drawIndexed and dispatch forward independently, so overriding one still
// lets the other two through to the inner device.
void NullGpuDevice::draw(std::uint32_t vertexCount, std::uint32_t firstVertex) {
    if (inner_ != nullptr) inner_->draw(vertexCount, firstVertex);
}

void NullGpuDevice::drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) {
    if (inner_ != nullptr) inner_->drawIndexed(indexCount, firstIndex, baseVertex);
}

void NullGpuDevice::dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ) {
    if (inner_ != nullptr) inner_->dispatch(groupsX, groupsY, groupsZ);
}

void NullGpuDevice::generateMips(ShaderResourceViewHandle view) {
    if (inner_ != nullptr) inner_->generateMips(view);
}

// Standalone there is no memory behind a buffer, so the result is a default MappedSubresource and
// the caller cannot count on having somewhere to write.
MappedSubresource NullGpuDevice::mapWriteDiscard(BufferHandle buffer) {
    if (inner_ != nullptr) return inner_->mapWriteDiscard(buffer);
    return {};
}

void NullGpuDevice::unmap(BufferHandle buffer) {
    if (inner_ != nullptr) inner_->unmap(buffer);
}

MappedSubresource NullGpuDevice::mapWriteDiscard(TextureHandle texture) {
    if (inner_ != nullptr) return inner_->mapWriteDiscard(texture);
    return {};
}

void NullGpuDevice::unmap(TextureHandle texture) {
    if (inner_ != nullptr) inner_->unmap(texture);
}

// Standalone, out is left untouched, so after false its bytes must not be taken for pixels.
bool NullGpuDevice::readTexture(TextureHandle texture, std::uint32_t mipLevel, void* out, std::size_t outBytes) {
    if (inner_ != nullptr) return inner_->readTexture(texture, mipLevel, out, outBytes);
    return false;
}

void NullGpuDevice::finish() {
    if (inner_ != nullptr) inner_->finish();
}

// Standalone this is a null handle even when width() and height() report a size: the back buffer
// has dimensions but no texture object.
TextureHandle NullGpuDevice::backBuffer() const {
    if (inner_ != nullptr) return inner_->backBuffer();
    return {};
}

RenderTargetViewHandle NullGpuDevice::backBufferView() const {
    if (inner_ != nullptr) return inner_->backBufferView();
    return {};
}

// The inner device is asked on each call, so a change of its size shows at once; width_ counts
// only standalone.
std::uint32_t NullGpuDevice::width() const {
    if (inner_ != nullptr) return inner_->width();
    return width_;
}

std::uint32_t NullGpuDevice::height() const {
    if (inner_ != nullptr) return inner_->height();
    return height_;
}

// Standalone this returns at once whatever syncInterval is, so a frame loop gets no pacing from
// it.
void NullGpuDevice::present(std::uint32_t syncInterval) {
    if (inner_ != nullptr) inner_->present(syncInterval);
}

void NullGpuDevice::pumpMessage() {
    if (inner_ != nullptr) inner_->pumpMessage();
}

// Never true standalone, so a loop over such a device needs another way to end.
bool NullGpuDevice::quitRequested() const {
    if (inner_ != nullptr) return inner_->quitRequested();
    return false;
}

// Standalone this does not sleep for timeoutMs; a loop that idles on this call alone would spin.
void NullGpuDevice::waitForMessage(std::uint32_t timeoutMs) {
    if (inner_ != nullptr) inner_->waitForMessage(timeoutMs);
}

bool NullGpuDevice::takeRepaintRequest() {
    if (inner_ != nullptr) return inner_->takeRepaintRequest();
    return false;
}

// The default KeyPress has key None, the same answer KeyQueue::pop gives when empty, so draining
// keys until None ends at once standalone.
KeyPress NullGpuDevice::nextKeyPress() {
    if (inner_ != nullptr) return inner_->nextKeyPress();
    return {};
}

std::string NullGpuDevice::rendererName() const {
    if (inner_ != nullptr) return inner_->rendererName();
    return {};
}

// Standalone the rate is 0, so a caller that divides by it must check first.
std::uint32_t NullGpuDevice::refreshRate() const {
    if (inner_ != nullptr) return inner_->refreshRate();
    return 0;
}

void NullGpuDevice::setShaderLogging(bool on) {
    if (inner_ != nullptr) inner_->setShaderLogging(on);
}

}  // namespace vexa::platform
