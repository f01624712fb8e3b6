/*
 * Turns the geometry that a subclass describes through virtual getters into GPU buffers and an
 * input layout, then binds and draws them. create comes first, after the vertex program has
 * compiled, because the layout is made against that program's shader handle. Each frame bind sets
 * the buffers and topology on the device, and draw relies on them still being set. Both call the
 * getters again, so counts, stride and index width must stay as they were at create.
 */
#include "gpu/mesh.h"

#include "gpu/graphics_device.h"
#include "gpu/shader_program.h"

namespace vexa {

using platform::AppendAlignedElement;
using platform::Format;

// The appended elements follow one another without gaps: offsets 0, 12, 24 and 32, ending at 48
// bytes, so the order here must match the fields of Vertex.
const platform::InputElementDesc vertexInputLayout[4] = {
    {"POSITION", 0, Format::R32G32B32Float, 0, 0},
    {"NORMAL", 0, Format::R32G32B32Float, 0, AppendAlignedElement},
    {"TEXCOORD", 0, Format::R32G32Float, 0, AppendAlignedElement},
    {"COLOR", 0, Format::R32G32B32A32Float, 0, AppendAlignedElement},
};

Mesh::~Mesh() {
    // Handles go back through the device, so a mesh has to be destroyed while its backend is still
    // attached for them to be released.
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr) return;
    if (indexBuffer_) gpu->release(indexBuffer_);
    if (vertexBuffer_) gpu->release(vertexBuffer_);
    if (layout_) gpu->release(layout_);
}

std::uint32_t Mesh::inputLayout(const platform::InputElementDesc** elements) const {
    if (elements != nullptr) *elements = nullptr;
    return 0;
}

bool Mesh::create() {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr) return false;
    platform::BufferDesc vertices;
    vertices.byteWidth = vertexCount() * vertexStride();
    vertices.bindFlags = platform::BindVertexBuffer;
    vertexBuffer_ = gpu->createBuffer(vertices, vertexData());
    if (!vertexBuffer_) return false;
    if (triangleCount() != 0 && indexData() != nullptr) {
        platform::BufferDesc indices;
        // Three indices per triangle: 12 triangles take 12 * 2 * 3 = 72 bytes with 16-bit indices.
        indices.byteWidth = triangleCount() * (uses32BitIndices() ? 4 : 2) * 3;
        indices.bindFlags = platform::BindIndexBuffer;
        indexBuffer_ = gpu->createBuffer(indices, indexData());
    }
    const platform::InputElementDesc* elements = nullptr;
    std::uint32_t count = inputLayout(&elements);
    layout_ = gpu->createInputLayout(elements, count,
                                     vertexProgram_ != nullptr ? vertexProgram_->shader() : platform::ShaderHandle{});
    return static_cast<bool>(layout_);
}

void Mesh::bind() const {
    platform::GpuDevice* gpu = device_.gpu();
    if (gpu == nullptr) return;
    gpu->setInputLayout(layout_);
    gpu->setVertexBuffer(vertexBuffer_, vertexStride(), 0);
    if (indexBuffer_) gpu->setIndexBuffer(indexBuffer_, uses32BitIndices() ? Format::R32Uint : Format::R16Uint, 0);
    gpu->setPrimitiveTopology(topology());
}

void Mesh::draw() const {
    platform::GpuDevice* gpu = device_.gpu();
    // An empty mesh draws nothing rather than reading from no buffer.
    if (gpu == nullptr || !vertexBuffer_ || !layout_) return;
    if (indexBuffer_)
        gpu->drawIndexed(triangleCount() * 3, 0, 0);
    else
        gpu->draw(vertexCount(), 0);
}

std::uint32_t NodeMesh::inputLayout(const platform::InputElementDesc** elements) const {
    if (elements != nullptr) *elements = vertexInputLayout;
    return 4;
}

}  // namespace vexa
