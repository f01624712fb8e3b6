#pragma once
// GPU meshes: immutable vertex and index buffers and an input layout made once from
// data that the subclass describes, then bound and drawn every frame.
#include <cstdint>

#include "gpu/vertex.h"
#include "platform/graphics/graphics_types.h"

namespace vexa {

class GraphicsDevice;
class VertexProgram;

class Mesh {
public:
    Mesh(GraphicsDevice& device, const VertexProgram* vertexProgram) : device_(device), vertexProgram_(vertexProgram) {}
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    virtual ~Mesh();

    // Stores the address of the element table in `elements`; returns the element count.
    virtual std::uint32_t inputLayout(const platform::InputElementDesc** elements) const;
    virtual const void* vertexData() const { return nullptr; }
    virtual std::uint32_t vertexStride() const { return 0; }
    virtual std::uint32_t vertexCount() const { return 0; }
    virtual const void* indexData() const { return nullptr; }
    virtual std::uint32_t triangleCount() const { return 0; }  // 0: not indexed
    virtual bool uses32BitIndices() const { return true; }
    virtual platform::PrimitiveTopology topology() const { return platform::PrimitiveTopology::Undefined; }

    // Makes the buffers and the input layout; true when the vertex buffer and the layout
    // exist. A failed index buffer leaves the mesh drawing unindexed.
    bool create();
    void bind() const;
    void draw() const;

    platform::BufferHandle vertexBuffer() const { return vertexBuffer_; }
    platform::BufferHandle indexBuffer() const { return indexBuffer_; }
    platform::InputLayoutHandle layout() const { return layout_; }

protected:
    GraphicsDevice& device_;
    const VertexProgram* vertexProgram_;
    platform::BufferHandle vertexBuffer_;
    platform::BufferHandle indexBuffer_;
    platform::InputLayoutHandle layout_;
};

// What a NodeMesh reads from its scene node: the CPU geometry arrays. Counts are 16-bit,
// so one node holds at most 65,535 vertices and 65,535 triangles.
class MeshGeometry {
public:
    virtual const Vertex* vertexData() const = 0;
    virtual std::uint16_t vertexCount() const = 0;
    virtual const std::uint16_t* indexData() const = 0;  // three per triangle
    virtual std::uint16_t triangleCount() const = 0;

protected:
    ~MeshGeometry() = default;
};

// The mesh of a scene node: the 48-byte Vertex as a triangle list with 16-bit indices.
class NodeMesh : public Mesh {
public:
    NodeMesh(GraphicsDevice& device, const VertexProgram* vertexProgram, const MeshGeometry& node)
        : Mesh(device, vertexProgram), node_(node) {}

    std::uint32_t inputLayout(const platform::InputElementDesc** elements) const override;
    const void* vertexData() const override { return node_.vertexData(); }
    std::uint32_t vertexStride() const override { return sizeof(Vertex); }
    std::uint32_t vertexCount() const override { return node_.vertexCount(); }
    const void* indexData() const override { return node_.indexData(); }
    std::uint32_t triangleCount() const override { return node_.triangleCount(); }
    bool uses32BitIndices() const override { return false; }
    platform::PrimitiveTopology topology() const override { return platform::PrimitiveTopology::TriangleList; }

private:
    const MeshGeometry& node_;
};

// The input elements of Vertex: "POSITION", "NORMAL", "TEXCOORD", "COLOR", slot 0.
extern const platform::InputElementDesc vertexInputLayout[4];

}  // namespace vexa
