// Immediate-context state, commands, mapping, readback and presentation of the Direct3D 11
// backend. Null handles pass through as null objects, which is how Direct3D unbinds.
#include <cstring>
#include <vector>

#include "platform/d3d11/d3d11_device.h"

namespace vexa::platform::d3d11 {

namespace {

// Pools of COM pointers hand out the address of a slot, or null when they have no object for the
// handle. This folds both cases into one plain pointer, so callers can pass the result straight to
// Direct3D.
template <class T>
T* orNull(T** slot) {
    return slot != nullptr ? *slot : nullptr;
}

}  // namespace

void D3D11Device::setViewport(const Viewport& v) {
    const D3D11_VIEWPORT viewport{v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth};
    context_->RSSetViewports(1, &viewport);
}

// Binds the colour targets and the depth view in one call, replacing the whole previous set. A
// null array counts as zero targets, which leaves only the depth view bound, and a count above
// MaxRenderTargets is cut to it.
void D3D11Device::setRenderTargets(std::uint32_t count, const RenderTargetViewHandle* views,
                                   DepthStencilViewHandle depth) {
    ID3D11RenderTargetView* targets[MaxRenderTargets] = {};
    count = views != nullptr ? std::min<std::uint32_t>(count, MaxRenderTargets) : 0;
    // A handle without a view leaves a null at its own index, so later targets keep their slots.
    for (std::uint32_t i = 0; i < count; ++i) targets[i] = orNull(targetViews_.get(views[i].value));
    context_->OMSetRenderTargets(count, targets, orNull(depthViews_.get(depth.value)));
}

void D3D11Device::setRasterizerState(RasterizerStateHandle state) {
    context_->RSSetState(orNull(rasterizers_.get(state.value)));
}

void D3D11Device::setBlendState(BlendStateHandle state) {
    // A null blend factor means 1 in all four channels, and the full mask lets every sample be
    // written.
    context_->OMSetBlendState(orNull(blends_.get(state.value)), nullptr, 0xFFFFFFFFu);
}

void D3D11Device::setInputLayout(InputLayoutHandle layout) {
    context_->IASetInputLayout(orNull(layouts_.get(layout.value)));
}

// Vertex data goes through input slot 0 only, so each call replaces the previous buffer.
void D3D11Device::setVertexBuffer(BufferHandle buffer, std::uint32_t stride, std::uint32_t offset) {
    ID3D11Buffer* b = orNull(buffers_.get(buffer.value));
    const UINT strides[1] = {stride};
    const UINT offsets[1] = {offset};
    context_->IASetVertexBuffers(0, 1, &b, strides, offsets);
}

void D3D11Device::setIndexBuffer(BufferHandle buffer, Format format, std::uint32_t offset) {
    context_->IASetIndexBuffer(orNull(buffers_.get(buffer.value)), static_cast<DXGI_FORMAT>(format), offset);
}

void D3D11Device::setPrimitiveTopology(PrimitiveTopology topology) {
    context_->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(topology));
}

void D3D11Device::setShader(ShaderStage stage, ShaderHandle handle) {
    Shader* shader = shaders_.get(handle.value);
    // A shader compiled for another stage unbinds, as a null one does.
    ID3D11DeviceChild* object = shader != nullptr && shader->stage == stage ? shader->shader : nullptr;
    switch (stage) {
    case ShaderStage::Vertex: context_->VSSetShader(static_cast<ID3D11VertexShader*>(object), nullptr, 0); break;
    case ShaderStage::Geometry: context_->GSSetShader(static_cast<ID3D11GeometryShader*>(object), nullptr, 0); break;
    case ShaderStage::Pixel: context_->PSSetShader(static_cast<ID3D11PixelShader*>(object), nullptr, 0); break;
    case ShaderStage::Compute: context_->CSSetShader(static_cast<ID3D11ComputeShader*>(object), nullptr, 0); break;
    }
}

// A slot past the limit is ignored and existing bindings stay as they were. A null buffer in a
// valid slot clears that slot for the given stage alone, since each stage has its own set.
void D3D11Device::setConstantBuffer(ShaderStage stage, std::uint32_t slot, BufferHandle buffer) {
    if (slot >= ConstantBufferSlots) return;
    ID3D11Buffer* b = orNull(buffers_.get(buffer.value));
    switch (stage) {
    case ShaderStage::Vertex: context_->VSSetConstantBuffers(slot, 1, &b); break;
    case ShaderStage::Geometry: context_->GSSetConstantBuffers(slot, 1, &b); break;
    case ShaderStage::Pixel: context_->PSSetConstantBuffers(slot, 1, &b); break;
    case ShaderStage::Compute: context_->CSSetConstantBuffers(slot, 1, &b); break;
    }
}

void D3D11Device::setShaderResource(ShaderStage stage, std::uint32_t slot, ShaderResourceViewHandle view) {
    if (slot >= ShaderResourceSlots) return;
    ID3D11ShaderResourceView* v = orNull(shaderViews_.get(view.value));
    switch (stage) {
    case ShaderStage::Vertex: context_->VSSetShaderResources(slot, 1, &v); break;
    case ShaderStage::Geometry: context_->GSSetShaderResources(slot, 1, &v); break;
    case ShaderStage::Pixel: context_->PSSetShaderResources(slot, 1, &v); break;
    case ShaderStage::Compute: context_->CSSetShaderResources(slot, 1, &v); break;
    }
}

void D3D11Device::setSampler(ShaderStage stage, std::uint32_t slot, SamplerHandle sampler) {
    if (slot >= SamplerSlots) return;
    ID3D11SamplerState* s = orNull(samplers_.get(sampler.value));
    switch (stage) {
    case ShaderStage::Vertex: context_->VSSetSamplers(slot, 1, &s); break;
    case ShaderStage::Geometry: context_->GSSetSamplers(slot, 1, &s); break;
    case ShaderStage::Pixel: context_->PSSetSamplers(slot, 1, &s); break;
    case ShaderStage::Compute: context_->CSSetSamplers(slot, 1, &s); break;
    }
}

// Binds for the compute stage only; pixel shaders do not see these views.
void D3D11Device::setUnorderedAccessView(std::uint32_t slot, UnorderedAccessViewHandle view) {
    if (slot >= UnorderedAccessSlots) return;
    ID3D11UnorderedAccessView* v = orNull(accessViews_.get(view.value));
    context_->CSSetUnorderedAccessViews(slot, 1, &v, nullptr);
}

// Unlike the set calls, a clear needs a real view, so a handle without one makes this a no-op
// instead of passing null on.
void D3D11Device::clearRenderTarget(RenderTargetViewHandle view, const float colour[4]) {
    if (ID3D11RenderTargetView* v = orNull(targetViews_.get(view.value)); v != nullptr && colour != nullptr)
        context_->ClearRenderTargetView(v, colour);
}

void D3D11Device::clearDepthStencil(DepthStencilViewHandle view, std::uint32_t clearFlags, float depth,
                                    std::uint8_t stencil) {
    if (ID3D11DepthStencilView* v = orNull(depthViews_.get(view.value)))
        context_->ClearDepthStencilView(v, clearFlags, depth, stencil);
}

void D3D11Device::clearUnorderedAccessFloat(UnorderedAccessViewHandle view, const float values[4]) {
    if (ID3D11UnorderedAccessView* v = orNull(accessViews_.get(view.value)); v != nullptr && values != nullptr)
        context_->ClearUnorderedAccessViewFloat(v, values);
}

void D3D11Device::draw(std::uint32_t vertexCount, std::uint32_t firstVertex) {
    context_->Draw(vertexCount, firstVertex);
}

// baseVertex is added to each index before the vertex is fetched, so meshes can share one vertex
// buffer: index 5 with base 100 reads vertex 105.
void D3D11Device::drawIndexed(std::uint32_t indexCount, std::uint32_t firstIndex, std::int32_t baseVertex) {
    context_->DrawIndexed(indexCount, firstIndex, baseVertex);
}

// The counts are thread groups, not threads: 8 groups of a shader declared with 64 threads in X
// cover 512 in X.
void D3D11Device::dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ) {
    context_->Dispatch(groupsX, groupsY, groupsZ);
}

void D3D11Device::generateMips(ShaderResourceViewHandle view) {
    if (ID3D11ShaderResourceView* v = orNull(shaderViews_.get(view.value))) context_->GenerateMips(v);
}

// Discard hands back fresh memory while the GPU may still read the old contents, so the caller
// must rewrite everything it needs. The buffer has to be dynamic. On failure the result is an
// empty MappedSubresource, and only a successful map should be paired with unmap.
MappedSubresource D3D11Device::mapWriteDiscard(BufferHandle buffer) {
    ID3D11Buffer* b = orNull(buffers_.get(buffer.value));
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (b == nullptr || FAILED(context_->Map(b, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return {};
    return {mapped.pData, mapped.RowPitch};
}

void D3D11Device::unmap(BufferHandle buffer) {
    if (ID3D11Buffer* b = orNull(buffers_.get(buffer.value))) context_->Unmap(b, 0);
}

MappedSubresource D3D11Device::mapWriteDiscard(TextureHandle texture) {
    Texture* t = textures_.get(texture.value);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Subresource 0 is the top mip level; the lower ones are not reachable here. Rows lie RowPitch
    // bytes apart, which can be more than the width needs.
    if (t == nullptr || FAILED(context_->Map(t->texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return {};
    return {mapped.pData, mapped.RowPitch};
}

void D3D11Device::unmap(TextureHandle texture) {
    if (Texture* t = textures_.get(texture.value)) context_->Unmap(t->texture, 0);
}

// Copies one mip level into `out` with rows packed tightly, going through a staging texture
// because the CPU cannot read an ordinary one. It returns false, before any GPU work, for an
// unknown texture, a level out of range, or an output that is too small.
bool D3D11Device::readTexture(TextureHandle handle, std::uint32_t mipLevel, void* out, std::size_t outBytes) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || out == nullptr || mipLevel >= texture->levels) return false;
    // Each level halves the size but never drops below one texel: 256 by 64 at level 7 is 2 by 1.
    const std::uint32_t width = std::max(texture->desc.width >> mipLevel, 1u);
    const std::uint32_t height = std::max(texture->desc.height >> mipLevel, 1u);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerTexel(texture->desc.format);
    // bytesPerTexel gives 0 for a format it does not know, which is refused here.
    if (rowBytes == 0 || outBytes < rowBytes * height) return false;

    // A staging copy of the one level (tests and capture only, so made on demand).
    D3D11_TEXTURE2D_DESC d{};
    // Starting from the source's description keeps the format the same, as the copy needs. Staging
    // textures allow no bind flags, and options such as mip generation must go too.
    texture->texture->GetDesc(&d);
    d.Width = width;
    d.Height = height;
    d.MipLevels = 1;
    d.Usage = D3D11_USAGE_STAGING;
    d.BindFlags = 0;
    d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    d.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device_->CreateTexture2D(&d, nullptr, &staging))) return false;
    // Subresources are numbered mip by mip within a slice, so the bare level number means that
    // level of the first slice.
    context_->CopySubresourceRegion(staging, 0, 0, 0, 0, texture->texture, mipLevel, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Mapping for reading waits until the GPU has done the copy.
    const bool ok = SUCCEEDED(context_->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
    if (ok) {
        // Source rows step by RowPitch and output rows by rowBytes, so one block copy would carry
        // the driver's padding along.
        for (std::uint32_t row = 0; row < height; ++row)
            std::memcpy(static_cast<std::uint8_t*>(out) + row * rowBytes,
                        static_cast<const std::uint8_t*>(mapped.pData) +
                            static_cast<std::size_t>(row) * mapped.RowPitch,
                        rowBytes);
        context_->Unmap(staging, 0);
    }
    staging->Release();
    return ok;
}

// Blocks until the GPU has worked through the commands issued so far. Without a query it only
// submits them and returns at once.
void D3D11Device::finish() {
    if (finishQuery_ == nullptr) {
        context_->Flush();
        return;
    }
    context_->End(finishQuery_);
    BOOL done = FALSE;
    // S_FALSE means the result is not ready. Flag 0 lets GetData flush the queued commands, so the
    // End is sure to reach the GPU; an error code also ends the loop.
    while (context_->GetData(finishQuery_, &done, sizeof done, 0) == S_FALSE) {
    }
}

// Without a swap chain there is nothing to show, but the flush still submits the frame's commands.
void D3D11Device::present(std::uint32_t syncInterval) {
    if (swapChain_ != nullptr)
        swapChain_->Present(syncInterval, 0);  // the result is not examined
    else
        context_->Flush();
}

void D3D11Device::pumpMessage() {
    if (window_) window_->pumpMessage();
}

// Without a window no message can cut the wait short, so the full timeout is slept.
void D3D11Device::waitForMessage(std::uint32_t timeoutMs) {
    if (window_)
        window_->waitForMessage(timeoutMs);
    else
        Sleep(timeoutMs);
}

}  // namespace vexa::platform::d3d11
