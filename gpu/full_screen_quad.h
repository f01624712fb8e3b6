#pragma once
// The quad that full-screen programs draw on: four vertices as a strip covering clip
// space at depth 0.5, with position and texture coordinate (20 bytes a vertex).
#include "gpu/mesh.h"

namespace vexa {

class FullScreenQuad : public Mesh {
public:
    using Mesh::Mesh;

    std::uint32_t inputLayout(const platform::InputElementDesc** elements) const override;
    const void* vertexData() const override;
    std::uint32_t vertexStride() const override { return 20; }
    std::uint32_t vertexCount() const override { return 4; }
    const void* indexData() const override { return nullptr; }
    std::uint32_t triangleCount() const override { return 0; }
    bool uses32BitIndices() const override { return true; }
    platform::PrimitiveTopology topology() const override { return platform::PrimitiveTopology::TriangleStrip; }
};

}  // namespace vexa
