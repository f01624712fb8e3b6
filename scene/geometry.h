#pragma once
// A scene node's CPU geometry and the builders that fill it: flat grids, quarter turns,
// rotations and translations, and the conversion of generated meshes (spheres, tori,
// cylinders, extruded glyphs) into the one vertex format.
//
// Winding: a triangle (a, b, c) is a front face when it runs clockwise as seen from outside,
// i.e. the right-handed cross product (b - a) x (c - a) points into the surface. Generated
// meshes come the other way round (cross product outward) and are appended with `flip` set.
#include <cstdint>
#include <vector>

#include "gpu/vertex.h"
#include "platform/graphics/generated_mesh.h"
#include "scene/matrix.h"

namespace vexa {

// Owned arrays from the zero-filling allocator; every field a builder does not write is 0.
struct NodeGeometry {
    std::uint16_t* indices = nullptr;  // three per triangle
    std::uint32_t triangleCount = 0;
    std::uint32_t triangleCapacity = 0;
    Vertex* vertices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t vertexCapacity = 0;

    NodeGeometry() = default;
    NodeGeometry(const NodeGeometry&) = delete;
    NodeGeometry& operator=(const NodeGeometry&) = delete;
    ~NodeGeometry();  // frees the vertex array, then the index array
};


// New total capacities; existing vertices and triangles are kept. When memory runs out (or
// a capacity is below what the node already holds) the geometry stays as it was and the
// result is false.
bool reserveGeometry(NodeGeometry& g, std::uint32_t vertexCapacity, std::uint32_t triangleCapacity);

// Vertices a node can hold: it reports its count to the mesh as a 16-bit value.
constexpr std::uint32_t maxNodeVertices = 0xFFFF;

// A columns x rows grid in the plane of constant z, centred on the z axis, facing +z.
// Normals lean outward with the position by `bend` (0 flat, 1 soft box shading). A grid
// without cells, or one that would take the node past maxNodeVertices, appends nothing.
void appendGrid(NodeGeometry& g, int columns, int rows, float width, float height, float z, float bend);

// Converts a generated mesh into the still-empty geometry; with `flip` each face (a, b, c)
// becomes (a, c, b). Texture coordinates and colours stay 0. Faces that name a vertex the
// mesh does not have are dropped.
void appendGeneratedMesh(NodeGeometry& g, const platform::GeneratedMesh& mesh, bool flip);

// Quarter turns of vertices [first, end): (x, y, z) -> (x, -z, y) and -> (-z, y, x).
void turnAboutX(NodeGeometry& g, std::uint32_t first, std::uint32_t end);
void turnAboutY(NodeGeometry& g, std::uint32_t first, std::uint32_t end);

// Positions as points, normals as directions (not renormalised), by Rx * Ry * Rz.
void rotateVertices(NodeGeometry& g, const Vector3& angles);
void translateVertices(NodeGeometry& g, const Vector3& offset);

}  // namespace vexa
