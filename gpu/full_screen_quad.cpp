/*
 * Supplies the constant vertices and their layout for a quad drawn without indices.
 */
#include "gpu/full_screen_quad.h"

namespace vexa {
namespace {

// Position takes bytes 0 to 11 and the texture coordinate is appended at 12, which matches the
// stride of 20.
const platform::InputElementDesc quadLayout[2] = {
    {"POSITION", 0, platform::Format::R32G32B32Float, 0, 0},
    {"TEXCOORD", 0, platform::Format::R32G32Float, 0, platform::AppendAlignedElement},
};

// (x, y, z, u, v)
const float quadVertices[4][5] = {
    {-1.0f, -1.0f, 0.5f, 0.0f, 0.0f},
    {-1.0f, 1.0f, 0.5f, 0.0f, 1.0f},
    {1.0f, -1.0f, 0.5f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.5f, 1.0f, 1.0f},
};

}  // namespace

// A null elements asks for the count alone.
std::uint32_t FullScreenQuad::inputLayout(const platform::InputElementDesc** elements) const {
    if (elements != nullptr) *elements = quadLayout;
    return 2;
}

const void* FullScreenQuad::vertexData() const { return quadVertices; }

}  // namespace vexa
