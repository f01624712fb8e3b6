// Resource creation and release of the Direct3D 11 backend.
#include <d3dcompiler.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/d3d11/d3d11_device.h"

namespace vexa::platform::d3d11 {

// Formats missing from this table give 0, and createTexture2D refuses them, so a new texture
// format needs its size here first. The size also sets the row pitch: a 256-texel row of
// R32G32B32A32Float takes 256 * 16 = 4096 bytes.
std::uint32_t bytesPerTexel(Format format) {
    switch (format) {
    case Format::R32G32B32A32Float: return 16;
    case Format::R32G32B32Float: return 12;
    case Format::R32G32Float: return 8;
    case Format::R8G8B8A8Unorm:
    case Format::R32Float:
    case Format::R32Uint:
    case Format::R24G8Typeless:
    case Format::D24UnormS8Uint:
    case Format::R24UnormX8Typeless: return 4;
    case Format::R16Uint: return 2;
    default: return 0;
    }
}

namespace {

// Gives up one reference and nulls the caller's own pointer, so a second call on the same variable
// does nothing.
template <class T>
void releaseCom(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// The value passes through unchanged, so each Format enumerator has to carry the number of its
// DXGI_FORMAT counterpart.
DXGI_FORMAT dxgi(Format format) { return static_cast<DXGI_FORMAT>(format); }

// Geometry shaders are compiled for shader model 4.0 and the other stages for 5.0, so geometry
// source cannot use model 5 features. The return after the switch serves values outside the
// enumeration.
const char* profileOf(ShaderStage stage) {
    switch (stage) {
    case ShaderStage::Vertex: return "vs_5_0";
    case ShaderStage::Geometry: return "gs_4_0";
    case ShaderStage::Pixel: return "ps_5_0";
    case ShaderStage::Compute: return "cs_5_0";
    }
    return "vs_5_0";
}

// Counts the halvings of the longer side down to 1, plus the top level: 1024x256 gives 11 levels,
// 5x3 gives 3 (5, 2, 1).
std::uint32_t fullChain(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    for (std::uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

}  // namespace

// Takes over the caller's references without adding its own; the destructor gives them back. The
// swap chain may be null, and initialise then makes an ordinary texture the back buffer. The
// object has no back buffer until initialise has succeeded.
D3D11Device::D3D11Device(ID3D11Device* device, ID3D11DeviceContext* context, IDXGISwapChain* swapChain,
                         std::unique_ptr<Win32Window> window, std::uint32_t width, std::uint32_t height)
    : device_(device),
      context_(context),
      swapChain_(swapChain),
      window_(std::move(window)),
      width_(width),
      height_(height) {
    // Unset, empty or starting with 0 means off, so "0" and "01" both leave logging off while "1"
    // turns it on.
    const char* log = std::getenv("VEXA_SHADER_LOG");
    shaderLogging_ = log != nullptr && log[0] != '\0' && log[0] != '0';
}

// Tears down from the dependents to what they depend on: bindings, pooled objects, swap chain
// mode, context, device, swap chain, window.
D3D11Device::~D3D11Device() {
    if (context_ != nullptr) {
        // Clearing the state drops the context's references to bound objects, which would
        // otherwise outlive their release from the pools below. The flush submits what is still
        // queued.
        context_->ClearState();
        context_->Flush();
    }
    // With a swap chain, this pool also holds the reference to its buffer 0 taken in initialise,
    // so that goes before the swap chain does.
    textures_.forEach([](Texture& t) { releaseCom(t.texture); });
    shaderViews_.forEach([](ID3D11ShaderResourceView*& v) { releaseCom(v); });
    targetViews_.forEach([](ID3D11RenderTargetView*& v) { releaseCom(v); });
    accessViews_.forEach([](ID3D11UnorderedAccessView*& v) { releaseCom(v); });
    depthViews_.forEach([](ID3D11DepthStencilView*& v) { releaseCom(v); });
    buffers_.forEach([](ID3D11Buffer*& b) { releaseCom(b); });
    shaders_.forEach([](Shader& s) {
        releaseCom(s.shader);
        releaseCom(s.code);
    });
    layouts_.forEach([](ID3D11InputLayout*& l) { releaseCom(l); });
    samplers_.forEach([](ID3D11SamplerState*& s) { releaseCom(s); });
    rasterizers_.forEach([](ID3D11RasterizerState*& r) { releaseCom(r); });
    blends_.forEach([](ID3D11BlendState*& b) { releaseCom(b); });
    releaseCom(finishQuery_);
    // A flip-model swap chain must leave full screen before it goes.
    if (swapChain_ != nullptr) swapChain_->SetFullscreenState(FALSE, nullptr);
    releaseCom(context_);
    releaseCom(device_);
    releaseCom(swapChain_);
    // The window goes last because the swap chain was presenting into it.
    window_.reset();
}

// Gives the back buffer a handle in the texture pool, whether it comes from the swap chain or is
// created here, so later code can address both the same way. Failing to get the texture and
// failing to make its view end in the same error, as both leave backBufferView_ empty.
bool D3D11Device::initialise(std::string& error) {
    ID3D11Texture2D* back = nullptr;
    TextureDesc desc;
    desc.width = width_;
    desc.height = height_;
    desc.format = Format::R8G8B8A8Unorm;
    desc.bindFlags = BindRenderTarget;
    if (swapChain_ != nullptr) {
        // The results of these two are not examined further than "is there a view".
        swapChain_->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&back));
        // GetBuffer adds a reference for its caller; the pool owns it from here. A swap chain
        // buffer has a single level.
        if (back != nullptr) backBuffer_ = {textures_.add({back, desc, 1})};
    } else {
        // Without a swap chain nothing presents the image, so the texture can also be bound as a
        // shader resource and read from there.
        desc.bindFlags = BindRenderTarget | BindShaderResource;
        backBuffer_ = createTexture2D(desc, nullptr);
    }
    if (Texture* texture = textures_.get(backBuffer_.value)) {
        ID3D11RenderTargetView* view = nullptr;
        if (SUCCEEDED(device_->CreateRenderTargetView(texture->texture, nullptr, &view)))
            backBufferView_ = {targetViews_.add(view)};
    }
    if (!backBufferView_) {
        error = "cannot create the back buffer view";
        return false;
    }
    // An event query signals once the GPU has finished the commands issued before it.
    D3D11_QUERY_DESC query{D3D11_QUERY_EVENT, 0};
    device_->CreateQuery(&query, &finishQuery_);
    // Binds the back buffer without a depth view and covers it with the viewport, so drawing has a
    // valid target before the caller sets one.
    setRenderTargets(1, &backBufferView_, {});
    setViewport({0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_), 0.0f, 1.0f});
    return true;
}

// Returns an empty handle for a format without a known texel size, a zero side or a failed
// creation. The pool entry keeps the resolved level count beside the description, because
// desc.mipLevels may be 0 there; the view methods check against the resolved count.
TextureHandle D3D11Device::createTexture2D(const TextureDesc& desc, const SubresourceData* initial) {
    const std::uint32_t texel = bytesPerTexel(desc.format);
    if (texel == 0 || desc.width == 0 || desc.height == 0) return {};
    // Zero asks for the full chain. It is resolved here instead of being left to Direct3D, so that
    // the real count is known for the later checks.
    const std::uint32_t levels = desc.mipLevels == 0 ? fullChain(desc.width, desc.height) : desc.mipLevels;
    D3D11_TEXTURE2D_DESC d{};
    d.Width = desc.width;
    d.Height = desc.height;
    d.MipLevels = levels;
    d.ArraySize = 1;
    d.Format = dxgi(desc.format);
    d.SampleDesc = {1, 0};
    d.Usage = static_cast<D3D11_USAGE>(desc.usage);
    d.BindFlags = desc.bindFlags;
    // Direct3D refuses a dynamic resource without CPU write access, so Usage::Dynamic implies it
    // even when cpuWrite is false. The condition is the whole "or" expression.
    d.CPUAccessFlags = desc.cpuWrite || desc.usage == Usage::Dynamic ? D3D11_CPU_ACCESS_WRITE : 0;
    // Direct3D accepts this flag only on a texture bindable as both render target and shader
    // resource, so the caller has to set both bind flags.
    d.MiscFlags = desc.generateMips ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;

    const bool hasData = initial != nullptr && initial->data != nullptr;
    // A row pitch of 0 means tightly packed rows: 100 texels of R8G8B8A8Unorm give 400 bytes.
    const std::uint32_t pitch = hasData && initial->rowPitch != 0 ? initial->rowPitch : desc.width * texel;
    // Initial data for one level goes in at creation; a chain gets its top level afterwards,
    // since creation would want data for every level.
    D3D11_SUBRESOURCE_DATA data{hasData ? initial->data : nullptr, pitch, 0};
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(device_->CreateTexture2D(&d, hasData && levels == 1 ? &data : nullptr, &texture))) return {};
    // Subresource 0 is the top level alone; the smaller levels still have to be generated or
    // written by someone else.
    if (hasData && levels > 1) context_->UpdateSubresource(texture, 0, nullptr, initial->data, pitch, 0);
    return {textures_.add({texture, desc, levels})};
}

// Needs a texture created with BindShaderResource and a first level inside its chain.
// Format::Unknown takes the texture's own format, which does not work for a typeless texture:
// R24G8Typeless has to be viewed as, for example, R24UnormX8Typeless.
ShaderResourceViewHandle D3D11Device::createShaderResourceView(TextureHandle handle,
                                                               const ShaderResourceViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindShaderResource) ||
        desc.mostDetailedMip >= texture->levels)
        return {};
    D3D11_SHADER_RESOURCE_VIEW_DESC d{};
    d.Format = dxgi(desc.format == Format::Unknown ? texture->desc.format : desc.format);
    d.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    d.Texture2D.MostDetailedMip = desc.mostDetailedMip;
    // The count is left for Direct3D to check: with 5 levels and a first level of 3, at most 2
    // fit, and a larger count fails the creation. All bits set means every level from the first
    // one down.
    d.Texture2D.MipLevels = desc.mipLevels;
    ID3D11ShaderResourceView* view = nullptr;
    if (FAILED(device_->CreateShaderResourceView(texture->texture, &d, &view))) return {};
    return {shaderViews_.add(view)};
}

// The view covers exactly one level, so rendering into a chain takes one view per level; a 4-level
// texture accepts slices 0 to 3.
RenderTargetViewHandle D3D11Device::createRenderTargetView(TextureHandle handle, const TargetViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindRenderTarget) || desc.mipSlice >= texture->levels)
        return {};
    D3D11_RENDER_TARGET_VIEW_DESC d{};
    d.Format = dxgi(desc.format == Format::Unknown ? texture->desc.format : desc.format);
    d.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    d.Texture2D.MipSlice = desc.mipSlice;
    ID3D11RenderTargetView* view = nullptr;
    if (FAILED(device_->CreateRenderTargetView(texture->texture, &d, &view))) return {};
    return {targetViews_.add(view)};
}

// Follows the same checks as the render target view, but for BindUnorderedAccess. A typeless
// texture needs an explicit format in the description here too.
UnorderedAccessViewHandle D3D11Device::createUnorderedAccessView(TextureHandle handle, const TargetViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindUnorderedAccess) || desc.mipSlice >= texture->levels)
        return {};
    D3D11_UNORDERED_ACCESS_VIEW_DESC d{};
    d.Format = dxgi(desc.format == Format::Unknown ? texture->desc.format : desc.format);
    d.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
    d.Texture2D.MipSlice = desc.mipSlice;
    ID3D11UnorderedAccessView* view = nullptr;
    if (FAILED(device_->CreateUnorderedAccessView(texture->texture, &d, &view))) return {};
    return {accessViews_.add(view)};
}

// Unlike the other views, Format::Unknown means D24UnormS8Uint and not the texture's format. That
// suits an R24G8Typeless texture, whose own format a depth view cannot take; a texture outside
// that format family has to name its view format.
DepthStencilViewHandle D3D11Device::createDepthStencilView(TextureHandle handle, const TargetViewDesc& desc) {
    Texture* texture = textures_.get(handle.value);
    if (texture == nullptr || !(texture->desc.bindFlags & BindDepthStencil) || desc.mipSlice >= texture->levels)
        return {};
    D3D11_DEPTH_STENCIL_VIEW_DESC d{};
    d.Format = dxgi(desc.format == Format::Unknown ? Format::D24UnormS8Uint : desc.format);
    d.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    d.Texture2D.MipSlice = desc.mipSlice;
    ID3D11DepthStencilView* view = nullptr;
    if (FAILED(device_->CreateDepthStencilView(texture->texture, &d, &view))) return {};
    return {depthViews_.add(view)};
}

// The size is passed on without rounding, so a constant buffer has to come with a multiple of 16
// bytes or the creation fails. When given, `initial` must hold at least byteWidth bytes.
BufferHandle D3D11Device::createBuffer(const BufferDesc& desc, const void* initial) {
    if (desc.byteWidth == 0) return {};
    D3D11_BUFFER_DESC d{};
    d.ByteWidth = desc.byteWidth;
    d.Usage = static_cast<D3D11_USAGE>(desc.usage);
    d.BindFlags = desc.bindFlags;
    d.CPUAccessFlags = desc.cpuWrite || desc.usage == Usage::Dynamic ? D3D11_CPU_ACCESS_WRITE : 0;
    // The two pitches matter only for textures, so they stay 0.
    D3D11_SUBRESOURCE_DATA data{initial, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    if (FAILED(device_->CreateBuffer(&d, initial != nullptr ? &data : nullptr, &buffer))) return {};
    return {buffers_.add(buffer)};
}

// Turns source into bytecode, then a shader object, then its reflection, and hands out a handle
// only when all three succeed. Both outputs are reset first, so a failed call leaves no results of
// an earlier one. The bytecode stays in the pool with the shader because createInputLayout needs
// its input signature.
ShaderHandle D3D11Device::compileShader(const ShaderSource& source, ShaderReflection& reflection,
                                        std::string* messages) {
    reflection = ShaderReflection{};
    if (messages != nullptr) messages->clear();
    if (source.text == nullptr || source.entryPoint == nullptr) return {};
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // No macros and no include handler are given, so source containing an #include directive does
    // not compile.
    const HRESULT compiled = D3DCompile(source.text, source.length, nullptr, nullptr, nullptr, source.entryPoint,
                                        profileOf(source.stage), 0, 0, &code, &errors);
    // Warnings arrive in this blob as well, so `messages` can be filled although the compilation
    // succeeds.
    if (errors != nullptr) {
        const std::string log(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        if (messages != nullptr) *messages = log;
        if (shaderLogging_) std::fprintf(stderr, "%s", log.c_str());
        releaseCom(errors);
    }
    if (FAILED(compiled) || code == nullptr) {
        releaseCom(code);
        return {};
    }
    const void* bytes = code->GetBufferPointer();
    const SIZE_T size = code->GetBufferSize();
    // The shader interfaces share this base, so one pointer serves the four stages; the stage
    // stored beside it tells which interface it really is.
    ID3D11DeviceChild* shader = nullptr;
    // Stays a failure if the stage matches none of the cases.
    HRESULT created = E_FAIL;
    switch (source.stage) {
    case ShaderStage::Vertex:
        created = device_->CreateVertexShader(bytes, size, nullptr, reinterpret_cast<ID3D11VertexShader**>(&shader));
        break;
    case ShaderStage::Geometry:
        created = device_->CreateGeometryShader(bytes, size, nullptr,
                                                reinterpret_cast<ID3D11GeometryShader**>(&shader));
        break;
    case ShaderStage::Pixel:
        created = device_->CreatePixelShader(bytes, size, nullptr, reinterpret_cast<ID3D11PixelShader**>(&shader));
        break;
    case ShaderStage::Compute:
        created = device_->CreateComputeShader(bytes, size, nullptr, reinterpret_cast<ID3D11ComputeShader**>(&shader));
        break;
    }
    // Reflection runs only once the shader exists. If it fails, the shader is dropped too and the
    // reflection cleared, so the caller gets either a complete pair or nothing.
    if (FAILED(created) || !reflectShader(bytes, size, reflection)) {
        reflection = ShaderReflection{};
        releaseCom(shader);
        releaseCom(code);
        return {};
    }
    return {shaders_.add({source.stage, shader, code})};
}

// Direct3D checks the elements against the input signature in the vertex shader's bytecode, so
// that shader must still be in the pool. The layout does not need it afterwards. The limit on
// `count` keeps the loop inside the fixed array.
InputLayoutHandle D3D11Device::createInputLayout(const InputElementDesc* elements, std::uint32_t count,
                                                 ShaderHandle vertexShader) {
    Shader* shader = shaders_.get(vertexShader.value);
    if (shader == nullptr || shader->stage != ShaderStage::Vertex || (count != 0 && elements == nullptr) ||
        count > D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT)
        return {};
    D3D11_INPUT_ELEMENT_DESC d[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    // Each element advances per vertex, which requires the step rate of 0; instanced input cannot
    // be described here.
    for (std::uint32_t i = 0; i < count; ++i)
        d[i] = {elements[i].semanticName,
                elements[i].semanticIndex,
                dxgi(elements[i].format),
                elements[i].inputSlot,
                elements[i].alignedByteOffset,
                D3D11_INPUT_PER_VERTEX_DATA,
                0};
    ID3D11InputLayout* layout = nullptr;
    if (FAILED(device_->CreateInputLayout(d, count, shader->code->GetBufferPointer(), shader->code->GetBufferSize(),
                                          &layout)))
        return {};
    return {layouts_.add(layout)};
}

// Direct3D returns the same state object, with one more reference, for equal descriptions. Two
// handles may thus share one object, and releasing one leaves the other valid. The same holds for
// rasterizer and blend states.
SamplerHandle D3D11Device::createSampler(const SamplerDesc& desc) {
    D3D11_SAMPLER_DESC d{};
    d.Filter = static_cast<D3D11_FILTER>(desc.filter);
    d.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(desc.addressU);
    d.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(desc.addressV);
    d.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(desc.addressW);
    d.MipLODBias = desc.mipLodBias;
    d.MaxAnisotropy = desc.maxAnisotropy;
    // Used only by comparison filters, whose every test would fail with it, so these samplers suit
    // plain reads.
    d.ComparisonFunc = D3D11_COMPARISON_NEVER;
    for (int i = 0; i < 4; ++i) d.BorderColor[i] = desc.borderColour[i];
    d.MinLOD = desc.minLod;
    d.MaxLOD = desc.maxLod;
    ID3D11SamplerState* state = nullptr;
    if (FAILED(device_->CreateSamplerState(&d, &state))) return {};
    return {samplers_.add(state)};
}

// The multisample and line antialiasing switches stay off from the zeroed description, in keeping
// with the single-sample textures made above.
RasterizerStateHandle D3D11Device::createRasterizerState(const RasterizerDesc& desc) {
    D3D11_RASTERIZER_DESC d{};
    d.FillMode = static_cast<D3D11_FILL_MODE>(desc.fillMode);
    d.CullMode = static_cast<D3D11_CULL_MODE>(desc.cullMode);
    d.FrontCounterClockwise = desc.frontCounterClockwise;
    d.DepthBias = desc.depthBias;
    d.DepthBiasClamp = desc.depthBiasClamp;
    d.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    d.DepthClipEnable = desc.depthClipEnable;
    d.ScissorEnable = desc.scissorEnable;
    ID3D11RasterizerState* state = nullptr;
    if (FAILED(device_->CreateRasterizerState(&d, &state))) return {};
    return {rasterizers_.add(state)};
}

BlendStateHandle D3D11Device::createBlendState(const BlendDesc& desc) {
    D3D11_BLEND_DESC d{};
    d.IndependentBlendEnable = desc.independentBlend;
    // All entries are copied, yet Direct3D reads only entry 0 unless independentBlend is set.
    // MaxRenderTargets must not exceed 8, the length of the Direct3D array.
    for (std::uint32_t i = 0; i < MaxRenderTargets; ++i) {
        const RenderTargetBlendDesc& s = desc.renderTarget[i];
        d.RenderTarget[i] = {s.blendEnable,
                             static_cast<D3D11_BLEND>(s.srcBlend),
                             static_cast<D3D11_BLEND>(s.destBlend),
                             static_cast<D3D11_BLEND_OP>(s.blendOp),
                             static_cast<D3D11_BLEND>(s.srcBlendAlpha),
                             static_cast<D3D11_BLEND>(s.destBlendAlpha),
                             static_cast<D3D11_BLEND_OP>(s.blendOpAlpha),
                             s.writeMask};
    }
    ID3D11BlendState* state = nullptr;
    if (FAILED(device_->CreateBlendState(&d, &state))) return {};
    return {blends_.add(state)};
}

// The context keeps its own references to bound objects, so releasing a bound one is safe.
namespace {

// Unknown, zero and already released values do nothing. The object is released before the slot is
// removed, since remove overwrites the pointer. The slot is reused, so an old copy of the handle
// may later name a different object.
template <class T>
void releaseFrom(HandlePool<T*>& pool, std::uint32_t value) {
    if (T** object = pool.get(value)) {
        releaseCom(*object);
        pool.remove(value);
    }
}

}  // namespace

// Views hold their own reference to the texture, so they stay usable after it leaves the pool.
void D3D11Device::release(TextureHandle h) {
    if (h == backBuffer_ && swapChain_ != nullptr) return;  // the swap chain's own buffer stays
    if (Texture* t = textures_.get(h.value)) {
        releaseCom(t->texture);
        textures_.remove(h.value);
    }
}
// Frees the bytecode along with the shader: existing input layouts keep working, but no new one
// can be made from this handle.
void D3D11Device::release(ShaderHandle h) {
    if (Shader* s = shaders_.get(h.value)) {
        releaseCom(s->shader);
        releaseCom(s->code);
        shaders_.remove(h.value);
    }
}
void D3D11Device::release(ShaderResourceViewHandle h) { releaseFrom(shaderViews_, h.value); }
void D3D11Device::release(RenderTargetViewHandle h) { releaseFrom(targetViews_, h.value); }
void D3D11Device::release(UnorderedAccessViewHandle h) { releaseFrom(accessViews_, h.value); }
void D3D11Device::release(DepthStencilViewHandle h) { releaseFrom(depthViews_, h.value); }
void D3D11Device::release(BufferHandle h) { releaseFrom(buffers_, h.value); }
void D3D11Device::release(InputLayoutHandle h) { releaseFrom(layouts_, h.value); }
void D3D11Device::release(SamplerHandle h) { releaseFrom(samplers_, h.value); }
void D3D11Device::release(RasterizerStateHandle h) { releaseFrom(rasterizers_, h.value); }
void D3D11Device::release(BlendStateHandle h) { releaseFrom(blends_, h.value); }

}  // namespace vexa::platform::d3d11
