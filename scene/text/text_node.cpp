/*
 * Turns the stored string into coloured triangles held in the node's own geometry, and leaves the
 * drawing to the base class. The setters only store values and buildText reads them in one go, so
 * a text, colour or alignment changed after the geometry is filled does not reach the vertices.
 */
#include "scene/text/text_node.h"

#include <cstring>

#include "gpu/effect.h"
#include "scene/text/glyph_extrusion.h"

namespace vexa {

TextNode::TextNode() {
    font_.height = 50;
    font_.weight = platform::kWeightNormal;
}

void TextNode::setFontWeight(int index) {
    static const std::int32_t weights[] = {platform::kWeightNormal, platform::kWeightBold, platform::kWeightBlack};
    if (index >= 0 && index < 3) font_.weight = weights[index];
}

void TextNode::setTextColour(float r, float g, float b, float a) {
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
    colour_[3] = a;
}

// Uses only the width: a span of 2 to 10 moves by -4 for alignment 1, by -8 for 2 and by 0 for
// other values.
float TextNode::alignmentShift(std::int32_t alignment, float minX, float maxX) {
    if (alignment == 1) return -(maxX - minX) * 0.5f;
    if (alignment == 2) return -(maxX - minX);
    return 0.0f;
}

void TextNode::buildText() {
    if (geometry_.vertexCount != 0) return;
    platform::GeneratedMesh mesh;
    // Deviation 0: the finest flattening of the glyph curves.
    if (!buildTextMesh(*backend_, font_, text_, 0.0f, extrusion_, mesh) || mesh.vertices.empty()) return;
    appendGeneratedMesh(geometry_, mesh, true);
    // The bounds below start from vertex 0, so an empty mesh must stop here.
    if (geometry_.vertexCount == 0) return;

    const float s = textScale_ * 0.78f;
    Vector3 lo{geometry_.vertices[0].position[0], geometry_.vertices[0].position[1], geometry_.vertices[0].position[2]};
    Vector3 hi = lo;
    for (std::uint32_t i = 0; i < geometry_.vertexCount; ++i) {
        const float* p = geometry_.vertices[i].position;
        lo = {p[0] < lo.x ? p[0] : lo.x, p[1] < lo.y ? p[1] : lo.y, p[2] < lo.z ? p[2] : lo.z};
        hi = {p[0] > hi.x ? p[0] : hi.x, p[1] > hi.y ? p[1] : hi.y, p[2] > hi.z ? p[2] : hi.z};
    }
    const Vector3 shift{alignmentShift(alignment_, lo.x, hi.x), -lo.y, -lo.z};

    for (std::uint32_t i = 0; i < geometry_.vertexCount; ++i) {
        Vertex& v = geometry_.vertices[i];
        std::memcpy(v.colour, colour_, sizeof v.colour);
        for (float& coordinate : v.position) coordinate *= s;
    }
    // The shift was measured on unscaled vertices, hence the factor s: with s = 1.56 a lowest y of
    // -3 has become -4.68 and is raised by 4.68. Rotating after this step turns the text about its
    // aligned baseline, and adding the offset last keeps the offset itself unrotated.
    translateVertices(geometry_, Vector3{shift.x * s, shift.y * s, shift.z * s});
    rotateVertices(geometry_, textRotation_);
    translateVertices(geometry_, textOffset_);
}

void TextNode::render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                      const ComputeTarget& target) {
    if (!material_ && effect) {
        static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        effect->setBool("bUseDiffuseTexture", false);
        effect->setFloat4("v4DiffuseColor", white);
    }
    SceneNode::render(progress, world, device, effect, target);
}

}  // namespace vexa
