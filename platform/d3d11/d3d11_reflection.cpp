// What the by-name program interface needs, read with D3DReflect.
// initguid.h makes this file define IID_ID3D11ShaderReflection (of compiler version 47,
// as linked); __uuidof does not link for it with mingw-w64.
#include <initguid.h>
#include <d3d11.h>
#include <d3d11shader.h>
#include <d3dcompiler.h>

#include <algorithm>

#include "platform/d3d11/d3d11_device.h"

namespace vexa::platform::d3d11 {

namespace {

// Structured and byte-address buffers fold into Texture because all three are read through shader
// resource views. For a type not listed, kind stays unwritten, so it may be read only after a true
// result.
bool kindOf(D3D_SHADER_INPUT_TYPE type, ResourceKind& kind) {
    switch (type) {
    case D3D_SIT_CBUFFER: kind = ResourceKind::ConstantBuffer; return true;
    case D3D_SIT_TEXTURE:
    case D3D_SIT_STRUCTURED:
    case D3D_SIT_BYTEADDRESS: kind = ResourceKind::Texture; return true;
    case D3D_SIT_SAMPLER: kind = ResourceKind::Sampler; return true;
    case D3D_SIT_UAV_RWTYPED:
    case D3D_SIT_UAV_RWSTRUCTURED:
    case D3D_SIT_UAV_RWBYTEADDRESS:
    case D3D_SIT_UAV_APPEND_STRUCTURED:
    case D3D_SIT_UAV_CONSUME_STRUCTURED:
    case D3D_SIT_UAV_RWSTRUCTURED_WITH_COUNTER: kind = ResourceKind::UnorderedAccess; return true;
    default: return false;
    }
}

bool readConstantBuffer(ID3D11ShaderReflection* reflection, const char* name, std::uint32_t slot,
                        ShaderReflection::ConstantBuffer& out) {
    // The buffer and variable interfaces belong to the reflection object and are not reference
    // counted, so they are not released here and must not be used after its Release.
    ID3D11ShaderReflectionConstantBuffer* buffer = reflection->GetConstantBufferByName(name);
    D3D11_SHADER_BUFFER_DESC desc{};
    if (buffer == nullptr || FAILED(buffer->GetDesc(&desc))) return false;
    out.name = name;
    out.slot = slot;
    out.size = desc.Size;
    for (UINT i = 0; i < desc.Variables; ++i) {
        ID3D11ShaderReflectionVariable* variable = buffer->GetVariableByIndex(i);
        D3D11_SHADER_VARIABLE_DESC v{};
        if (variable == nullptr || FAILED(variable->GetDesc(&v))) continue;
        // StartOffset and Size are in bytes, with the offset counted from the start of the buffer.
        out.variables.push_back({v.Name, v.StartOffset, v.Size});
    }
    return true;
}

}  // namespace

bool reflectShader(const void* code, std::size_t size, ShaderReflection& out) {
    // Clearing first means a failed D3DReflect leaves no results of an earlier shader behind.
    out = ShaderReflection{};
    ID3D11ShaderReflection* reflection = nullptr;
    if (FAILED(D3DReflect(code, size, IID_ID3D11ShaderReflection, reinterpret_cast<void**>(&reflection)))) return false;
    D3D11_SHADER_DESC desc{};
    bool ok = SUCCEEDED(reflection->GetDesc(&desc));
    for (UINT i = 0; ok && i < desc.BoundResources; ++i) {
        D3D11_SHADER_INPUT_BIND_DESC bind{};
        if (FAILED(reflection->GetResourceBindingDesc(i, &bind))) continue;
        ResourceKind kind;
        if (!kindOf(bind.Type, kind)) continue;
        out.bindings.push_back({bind.Name, kind, bind.BindPoint});
        if (kind == ResourceKind::ConstantBuffer) {
            ShaderReflection::ConstantBuffer buffer;
            // A buffer whose layout cannot be read still keeps its entry in bindings; only the
            // layout is left out.
            if (readConstantBuffer(reflection, bind.Name, bind.BindPoint, buffer))
                out.constantBuffers.push_back(std::move(buffer));
        }
    }
    // Resources arrive in the order the reflection lists them; sorting gives constantBuffers
    // ascending slots, while bindings keeps the reflected order.
    std::sort(out.constantBuffers.begin(), out.constantBuffers.end(),
              [](const auto& a, const auto& b) { return a.slot < b.slot; });
    if (ok) {
        UINT x = 0, y = 0, z = 0;
        reflection->GetThreadGroupSize(&x, &y, &z);
        out.threadGroupSize[0] = x;
        out.threadGroupSize[1] = y;
        out.threadGroupSize[2] = z;
    }
    // This comes after the last query, since the names, buffers and variables read above live
    // inside the reflection object.
    reflection->Release();
    if (!ok) out = ShaderReflection{};
    return ok;
}

}  // namespace vexa::platform::d3d11
