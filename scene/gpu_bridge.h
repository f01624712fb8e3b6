#pragma once
// The few GPU-layer types the scene graph talks to: the graphics device, the target being
// drawn into and the mesh a node's geometry becomes. These are stand-ins with the same shape
// until the GPU layer is linked; the scene code uses only what is declared here.
#include <cstdint>

namespace vexa {

class NodeMesh;
class SceneNode;
class VertexProgram;

// The device's draw submission is all the scene graph reaches through it; counting and
// recording devices override it. `indexCount` is 0 for an unindexed draw.
class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    virtual void drawMesh(const NodeMesh& mesh, std::uint32_t indexCount, std::uint32_t vertexCount) {
        (void)mesh, (void)indexCount, (void)vertexCount;
    }
};

// What a compute pass writes into, and what a camera takes its aspect ratio from.
class ComputeTarget {
public:
    virtual void* unorderedAccessView() const { return nullptr; }
    virtual std::uint32_t width() const { return 0; }
    virtual std::uint32_t height() const { return 0; }
    virtual std::uint32_t depth() const { return 0; }

protected:
    ~ComputeTarget() = default;
};

// A fixed-size target for tools and tests.
class SizedTarget final : public ComputeTarget {
public:
    SizedTarget(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::uint32_t depth() const override { return 1; }

private:
    std::uint32_t width_, height_;
};

// Shows a scene node's geometry: triangle lists of 48-byte vertices with 16-bit indices.
class NodeMesh {
public:
    NodeMesh(GraphicsDevice& device, VertexProgram* vertexProgram, const SceneNode& node);
    bool create();
    void bind();
    void draw();
    const SceneNode& node() const { return node_; }

private:
    GraphicsDevice& device_;
    VertexProgram* vertexProgram_;
    const SceneNode& node_;
};

}  // namespace vexa
