/*
 * Gives callers and graphics backends one shared vocabulary. A caller fills a description, passes
 * it to the device and gets back a handle, which it then uses to bind, draw with or release the
 * resource. Each handle kind has its own tag type, so mixing up a texture and a buffer fails to
 * compile. ShaderReflection flows the other way: compiling a shader fills it, and callers then
 * look up slots and offsets by name.
 */
#pragma once
// Plain description structs and handles of the graphics-device interface. The numeric
// values of formats, flags and enums are those of Direct3D 11, so a Direct3D 11 backend
// passes them straight through; a zero-initialised description means "the default".
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::platform {

// A typed resource handle; 0 means "none".
template <class Tag>
struct Handle {
    // Just a number: copying a handle does not copy the resource, and destroying one releases
    // nothing.
    std::uint32_t value = 0;
    // Explicit, so `if (handle)` works but handles of different kinds cannot be compared by both
    // turning into bool.
    explicit operator bool() const { return value != 0; }
    bool operator==(const Handle&) const = default;
};
using TextureHandle = Handle<struct TextureTag>;
using ShaderResourceViewHandle = Handle<struct ShaderResourceViewTag>;
using RenderTargetViewHandle = Handle<struct RenderTargetViewTag>;
using UnorderedAccessViewHandle = Handle<struct UnorderedAccessViewTag>;
using DepthStencilViewHandle = Handle<struct DepthStencilViewTag>;
using BufferHandle = Handle<struct BufferTag>;
using InputLayoutHandle = Handle<struct InputLayoutTag>;
using ShaderHandle = Handle<struct ShaderTag>;
using SamplerHandle = Handle<struct SamplerTag>;
using RasterizerStateHandle = Handle<struct RasterizerStateTag>;
using BlendStateHandle = Handle<struct BlendStateTag>;

// DXGI format codes of the formats the system uses.
enum class Format : std::uint32_t {
    Unknown = 0,
    R32G32B32A32Float = 2,
    R32G32B32Float = 6,
    R32G32Float = 16,
    R8G8B8A8Unorm = 28,
    R32Float = 41,
    R32Uint = 42,
    // The typeless format lets one depth texture serve two views: D24UnormS8Uint for depth testing
    // and R24UnormX8Typeless for reading the depth in a shader.
    R24G8Typeless = 44,
    D24UnormS8Uint = 45,
    R24UnormX8Typeless = 46,
    R16Uint = 57,
};

// Bits to be combined: BindShaderResource | BindRenderTarget is 0x28. The enum is unscoped, so the
// result goes into `bindFlags` without a cast.
enum BindFlag : std::uint32_t {
    BindVertexBuffer = 0x1,
    BindIndexBuffer = 0x2,
    BindConstantBuffer = 0x4,
    BindShaderResource = 0x8,
    BindRenderTarget = 0x20,
    BindDepthStencil = 0x40,
    BindUnorderedAccess = 0x80,
};

// Immutable contents are fixed at creation; Dynamic is for resources the CPU rewrites through
// mapWriteDiscard.
enum class Usage : std::uint32_t { Default = 0, Immutable = 1, Dynamic = 2 };

struct TextureDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A full chain halves the size down to 1 x 1, so 1024 x 512 has 11 levels.
    std::uint32_t mipLevels = 1;  // 0: the full chain
    Format format = Format::Unknown;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    bool cpuWrite = false;
    bool generateMips = false;
};

// Initial pixels of mip 0; rows follow each other `rowPitch` bytes apart, row 0 at the top.
struct SubresourceData {
    const void* data = nullptr;
    // In bytes, not pixels: a 256 pixel wide R8G8B8A8Unorm row takes at least 1024.
    std::uint32_t rowPitch = 0;
};

constexpr std::uint32_t AllMipLevels = 0xFFFFFFFFu;

struct ShaderResourceViewDesc {
    Format format = Format::Unknown;
    std::uint32_t mostDetailedMip = 0;
    // Counts from mostDetailedMip: with 11 levels and mostDetailedMip 2, AllMipLevels covers
    // levels 2 to 10.
    std::uint32_t mipLevels = AllMipLevels;
};
struct TargetViewDesc {  // render-target, unordered-access and depth-stencil views
    Format format = Format::Unknown;
    std::uint32_t mipSlice = 0;
};

struct BufferDesc {
    std::uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    std::uint32_t bindFlags = 0;
    bool cpuWrite = false;
};

struct MappedSubresource {
    void* data = nullptr;
    // May be larger than the row's pixels, so writers must step from row to row by this value.
    std::uint32_t rowPitch = 0;
};

// Places an element right after the one before it in the same slot: after an R32G32B32Float at
// offset 0 comes offset 12.
constexpr std::uint32_t AppendAlignedElement = 0xFFFFFFFFu;

struct InputElementDesc {
    const char* semanticName = nullptr;
    std::uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    std::uint32_t inputSlot = 0;
    // The default is offset 0, not AppendAlignedElement, so later elements need a value of their
    // own.
    std::uint32_t alignedByteOffset = 0;
};

// The values also serve as multipliers for the per-stage GL ranges: Compute starts at texture unit
// 3 * 16 = 48 and uniform binding 3 * 14 = 42. Keep them consecutive from 0, with ShaderStageCount
// one past the last.
enum class ShaderStage : std::uint32_t { Vertex = 0, Geometry = 1, Pixel = 2, Compute = 3 };
constexpr std::uint32_t ShaderStageCount = 4;

enum class PrimitiveTopology : std::uint32_t {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
};

// Per-stage slot counts of the immediate context.
constexpr std::uint32_t ShaderResourceSlots = 16;
constexpr std::uint32_t SamplerSlots = 16;
constexpr std::uint32_t ConstantBufferSlots = 14;
constexpr std::uint32_t UnorderedAccessSlots = 8;
constexpr std::uint32_t MaxRenderTargets = 8;

// Linear filtering adds bits: 0x10 for minification, 0x04 for magnification and 0x01 between mips,
// so 0x15 is linear in all three.
enum class Filter : std::uint32_t {
    MinMagMipPoint = 0,
    MinMagLinearMipPoint = 0x14,
    MinMagMipLinear = 0x15,
    Anisotropic = 0x55,
};
enum class AddressMode : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

// Defaults are Direct3D 11's default sampler: linear filtering, clamp addressing.
struct SamplerDesc {
    // These defaults come from the member initialisers. Filling the struct with zero bytes would
    // not give them, as no AddressMode has the value 0.
    Filter filter = Filter::MinMagMipLinear;
    AddressMode addressU = AddressMode::Clamp;
    AddressMode addressV = AddressMode::Clamp;
    AddressMode addressW = AddressMode::Clamp;
    float mipLodBias = 0.0f;
    std::uint32_t maxAnisotropy = 1;
    float borderColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // With the whole float range allowed, the level of detail is not clamped.
    float minLod = -3.402823466e+38f;
    float maxLod = 3.402823466e+38f;
};

enum class FillMode : std::uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : std::uint32_t { None = 1, Front = 2, Back = 3 };

// Defaults are Direct3D 11's: solid, back faces culled, clockwise front faces.
struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    std::int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
};

enum class BlendFactor : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColour = 3,
    InvSrcColour = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColour = 9,
    InvDestColour = 10,
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

struct RenderTargetBlendDesc {
    // With the default factors the result is source * 1 + destination * 0, so enabling blending
    // alone changes nothing; the factors must be set too.
    bool blendEnable = false;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor destBlend = BlendFactor::Zero;
    BlendOp blendOp = BlendOp::Add;
    BlendFactor srcBlendAlpha = BlendFactor::One;
    BlendFactor destBlendAlpha = BlendFactor::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    // One bit per channel, red lowest: 0x0F writes all four, 0x07 leaves alpha as it is.
    std::uint8_t writeMask = 0x0F;
};
struct BlendDesc {
    bool independentBlend = false;  // otherwise target 0's description applies to all
    RenderTargetBlendDesc renderTarget[MaxRenderTargets];
};

struct Viewport {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float minDepth = 0.0f, maxDepth = 1.0f;
};

// Combine both bits to clear depth and stencil in one call.
enum ClearFlag : std::uint32_t { ClearDepth = 0x1, ClearStencil = 0x2 };

// What the by-name interface of a program needs from the compiler.
enum class ResourceKind : std::uint32_t { Texture, Sampler, UnorderedAccess, ConstantBuffer };

struct ShaderReflection {
    struct Variable {
        std::string name;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct ConstantBuffer {
        std::string name;
        std::uint32_t slot = 0;
        std::uint32_t size = 0;
        std::vector<Variable> variables;
    };
    struct Binding {
        std::string name;
        ResourceKind kind = ResourceKind::Texture;
        // Slots are numbered separately for each kind, so a texture and a sampler can both have
        // slot 0; read it together with `kind`.
        std::uint32_t slot = 0;
    };
    std::vector<ConstantBuffer> constantBuffers;  // in slot order; [0] is constant buffer 0
    std::vector<Binding> bindings;
    // Dispatch counts groups, not threads: with a group width of 8, covering 1280 pixels takes 160
    // groups.
    std::uint32_t threadGroupSize[3] = {0, 0, 0};

    // The returned pointers point into the vectors above and dangle once those change or the
    // reflection is destroyed.
    const Binding* findBinding(const char* name) const;
    const Variable* findVariable(std::uint32_t buffer, const char* name) const;
};

// Borrows both strings, so the caller must keep them alive while the source is in use.
struct ShaderSource {
    const char* text = nullptr;
    std::size_t length = 0;
    const char* entryPoint = nullptr;
    ShaderStage stage = ShaderStage::Vertex;
};

}  // namespace vexa::platform
