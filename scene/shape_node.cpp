/*
 * Fills the node's inherited geometry with one of five shapes and draws it through SceneNode.
 * buildShape reads the size, segment, offset and rotation fields, so the setters have to run
 * before it, and it has to run before create makes the mesh. The builders append to the geometry
 * and nothing here empties it, so buildShape belongs once to each node.
 */
#include "scene/shape_node.h"

#include "gpu/effect.h"
#include "scene/shape_generators.h"

namespace vexa {

void ShapeNode::setColour(float r, float g, float b, float a) {
    colour_[0] = r, colour_[1] = g, colour_[2] = b, colour_[3] = a;
}

// Only the plane (x and y) and the box (all three) read these; the round shapes have their own
// counts.
void ShapeNode::setSegments(std::int32_t x, std::int32_t y, std::int32_t z) {
    segments_[0] = x, segments_[1] = y, segments_[2] = z;
}

void ShapeNode::render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                       const ComputeTarget& target) {
    // These constants have to be set before the base render, which applies the effect and draws.
    if (!material_ && effect) {
        effect->setBool("bUseDiffuseTexture", false);
        effect->setBool("bUseNormalMap", false);
        effect->setFloat4("v4DiffuseColor", colour_);
    }
    SceneNode::render(progress, world, device, effect, target);
}

void ShapeNode::buildShape() {
    switch (shapeType_) {
    case ShapePlane: buildPlane(); break;
    case ShapeBox: buildBox(); break;
    case ShapeSphere: buildSphere(); break;
    case ShapeTorus: buildTorus(); break;
    case ShapeCylinder: buildCylinder(); break;
    default: return;  // an unknown type builds nothing
    }
    // Rotating before translating turns the shape about its own origin and leaves the offset
    // unrotated.
    rotateVertices(geometry_, shapeRotation_);
    translateVertices(geometry_, shapeOffset_);
}

void ShapeNode::buildPlane() { appendGrid(geometry_, segments_[0], segments_[1], size_.x, size_.y, 0.0f, 0.0f); }

// Six bent grids, each turned into place by quarter turns of its own new vertices only.
void ShapeNode::buildBox() {
    struct Face {
        int columns, rows;
        float width, height, z;
        int turnsY, turnsX;
    };
    const int sx = segments_[0], sy = segments_[1], sz = segments_[2];
    // Width and height are those of the grid before it is turned: for size (2, 4, 6) the -x face
    // is a 6 by 4 grid at distance 1.
    const Face faces[6] = {
        {sx, sy, size_.x, size_.y, size_.z / 2, 0, 0},  // +z
        {sz, sy, size_.z, size_.y, size_.x / 2, 1, 0},  // -x
        {sx, sy, size_.x, size_.y, size_.z / 2, 2, 0},  // -z
        {sz, sy, size_.z, size_.y, size_.x / 2, 3, 0},  // +x
        {sx, sz, size_.x, size_.z, size_.y / 2, 0, 1},  // -y
        {sx, sz, size_.x, size_.z, size_.y / 2, 0, 3},  // +y
    };
    for (const Face& f : faces) {
        const std::uint32_t first = geometry_.vertexCount;
        appendGrid(geometry_, f.columns, f.rows, f.width, f.height, f.z, 1.0f);
        for (int t = 0; t < f.turnsY; ++t) turnAboutY(geometry_, first, geometry_.vertexCount);
        for (int t = 0; t < f.turnsX; ++t) turnAboutX(geometry_, first, geometry_.vertexCount);
    }
}

void ShapeNode::buildSphere() {
    appendGeneratedMesh(geometry_, generateSphere(size_.x, sphereSegments_, sphereSegments_), true);
}

// Torus and cylinder are generated around z; the quarter turn stands them along y.
void ShapeNode::buildTorus() {
    appendGeneratedMesh(geometry_, generateTorus(size_.x, size_.y, sides_, rings_), true);
    // The turn starts at vertex 0, so it covers the node's whole geometry.
    turnAboutX(geometry_, 0, geometry_.vertexCount);
}

void ShapeNode::buildCylinder() {
    // Here rings_ counts the slices around the axis, as it does for the torus, and sides_ the
    // stacks along it. size_.x serves as both radii, size_.y as the length.
    appendGeneratedMesh(geometry_, generateCylinder(size_.x, size_.x, size_.y, rings_, sides_), true);
    turnAboutX(geometry_, 0, geometry_.vertexCount);
}

}  // namespace vexa
