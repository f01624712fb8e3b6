#pragma once
// One entry point of one HLSL text compiled for one pipeline stage, with constant
// buffer 0 written by variable name through a CPU shadow copy, and textures and samplers
// bound by the names the program declares. Unknown names are ignored; a program that
// failed to compile is empty and accepts every call.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics_types.h"

namespace vexa {

class GraphicsDevice;
class ResourceViews;
class Sampler;

// Length value meaning "the text ends at its terminating zero".
constexpr std::uint32_t ZeroTerminated = 0xFFFFFFFFu;

class ShaderProgram {
public:
    explicit ShaderProgram(GraphicsDevice& owner) : owner_(owner) {}
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    virtual ~ShaderProgram();

    virtual bool compile(const char* text, std::uint32_t length, const char* entryPoint);
    virtual void release();
    // Exchanges what this program and `other` (of the same stage and device) have compiled:
    // a text compiled beside a program takes its place without a second compile, and the
    // objects that refer to this one keep it. The values set go with the old program.
    virtual void swapCompiled(ShaderProgram& other);
    virtual void bind();
    virtual void setSampler(const char* name, const Sampler* sampler);
    virtual void setResource(const char* name, platform::ShaderResourceViewHandle view);

    void setValue(const char* name, const void* data, std::uint32_t byteCount);
    void setBool(const char* name, bool value);
    void setFloat(const char* name, float value);
    void setFloat2(const char* name, const float value[2]);
    void setFloat3(const char* name, const float value[3]);
    void setFloat4(const char* name, const float value[4]);
    void setFloat2(const char* name, float x, float y);
    void setFloat3(const char* name, float x, float y, float z);
    void setFloat4(const char* name, float x, float y, float z, float w);
    // 16 floats, row after row, exactly as the CPU keeps them (row vectors, p x M).
    void setMatrix(const char* name, const float matrix[16]);
    void setMatrix(const char* name, const float (&matrix)[4][4]) { setMatrix(name, &matrix[0][0]); }
    // Binds the texture's shader-resource view, or unbinds the slot for null.
    void setTexture(const char* name, const ResourceViews* texture);
    // Copies the shadow copy to the GPU if it changed; run by bind and dispatch.
    void upload();

    bool isCompiled() const { return static_cast<bool>(shader_); }
    // What the compiler said about the last compile (its errors when it failed).
    const std::string& compileLog() const { return compileLog_; }
    platform::ShaderHandle shader() const { return shader_; }
    const platform::ShaderReflection* reflection() const { return hasReflection_ ? &reflection_ : nullptr; }
    std::uint32_t size() const { return size_; }
    bool dirty() const { return dirty_; }
    const std::uint8_t* shadowCopy() const { return shadow_.empty() ? nullptr : shadow_.data(); }
    GraphicsDevice& owner() const { return owner_; }

protected:
    bool compileStage(const char* text, std::uint32_t length, const char* entryPoint, platform::ShaderStage stage);
    // The bind point of `name` if the program declares a resource of that kind.
    bool findSlot(const char* name, platform::ResourceKind kind, std::uint32_t& slot) const;
    void bindStage(platform::ShaderStage stage);
    void setSamplerOn(platform::ShaderStage stage, const char* name, const Sampler* sampler);
    void setResourceOn(platform::ShaderStage stage, const char* name, platform::ShaderResourceViewHandle view);

    GraphicsDevice& owner_;
    platform::ShaderReflection reflection_;
    bool hasReflection_ = false;
    platform::ShaderHandle shader_;
    platform::BufferHandle constantBuffer_;
    std::vector<std::uint8_t> shadow_;
    std::uint32_t size_ = 0;
    bool dirty_ = true;
    std::string compileLog_;
};

class VertexProgram : public ShaderProgram {
public:
    using ShaderProgram::ShaderProgram;
    bool compile(const char* text, std::uint32_t length, const char* entryPoint) override;
    void bind() override;
    void setSampler(const char* name, const Sampler* sampler) override;
    void setResource(const char* name, platform::ShaderResourceViewHandle view) override;
};

class GeometryProgram : public ShaderProgram {
public:
    using ShaderProgram::ShaderProgram;
    bool compile(const char* text, std::uint32_t length, const char* entryPoint) override;
    void bind() override;
    void setSampler(const char* name, const Sampler* sampler) override;
    void setResource(const char* name, platform::ShaderResourceViewHandle view) override;
};

class PixelProgram : public ShaderProgram {
public:
    using ShaderProgram::ShaderProgram;
    bool compile(const char* text, std::uint32_t length, const char* entryPoint) override;
    void bind() override;
    void setSampler(const char* name, const Sampler* sampler) override;
    void setResource(const char* name, platform::ShaderResourceViewHandle view) override;
};

}  // namespace vexa
