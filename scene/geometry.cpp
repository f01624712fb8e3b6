/*
 * Grows a node's vertex and index arrays and fills them with grids or converted meshes, then
 * turns, rotates or moves the vertices in place. Both builders reserve room first and append
 * afterwards, because the append steps do no bounds checks of their own. Vertex indices are
 * 16-bit, which is why the builders refuse anything beyond the node's vertex limit before writing.
 * The transforms leave indices alone and rely on being pure rotations or shifts to keep the
 * winding.
 */
#include "scene/geometry.h"

#include <cmath>
#include <cstring>

#include "runtime/memory.h"

namespace vexa {

NodeGeometry::~NodeGeometry() {
    deallocate(vertices);
    deallocate(indices);
}

// Capacities become exactly what was asked for, without slack, so each successful call moves both
// arrays and pointers into the old ones go stale.
bool reserveGeometry(NodeGeometry& g, std::uint32_t vertexCapacity, std::uint32_t triangleCapacity) {
    if (vertexCapacity < g.vertexCount || triangleCapacity < g.triangleCount) return false;
    auto* vertices = static_cast<Vertex*>(allocate(arrayBytes(vertexCapacity, sizeof(Vertex))));
    auto* indices = static_cast<std::uint16_t*>(allocate(arrayBytes(triangleCapacity, 3 * sizeof(std::uint16_t))));
    // Both allocations are checked before the node is touched; if one fails, the other is released
    // and the old arrays stay in use.
    if (!vertices || !indices) {
        deallocate(vertices);
        deallocate(indices);
        return false;
    }
    // An empty node may still have null arrays, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (g.vertexCount) std::memcpy(vertices, g.vertices, sizeof(Vertex) * g.vertexCount);
    if (g.triangleCount) std::memcpy(indices, g.indices, 3 * sizeof(std::uint16_t) * g.triangleCount);
    deallocate(g.vertices);
    deallocate(g.indices);
    g.vertices = vertices;
    g.vertexCapacity = vertexCapacity;
    g.indices = indices;
    g.triangleCapacity = triangleCapacity;
    return true;
}

namespace {

// The caller must have reserved room. With two triangles present, the new one fills index slots 6
// to 8 and the count becomes 3.
void appendTriangle(NodeGeometry& g, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    std::uint16_t* t = g.indices + 3 * g.triangleCount++;
    t[0] = a;
    t[1] = b;
    t[2] = c;
}

void normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN through the division.
    if (length == 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

}  // namespace

void appendGrid(NodeGeometry& g, int columns, int rows, float width, float height, float z, float bend) {
    if (columns <= 0 || rows <= 0) return;  // a grid without cells has nothing to divide by
    const std::uint32_t base = g.vertexCount;
    // Counted in 64 bits so that huge column and row counts cannot wrap and slip under the limit.
    // A 2 x 1 grid needs 3 * 2 = 6 vertices.
    const std::uint64_t added = (std::uint64_t(columns) + 1) * (std::uint64_t(rows) + 1);
    if (base + added > maxNodeVertices) return;
    const auto columnCount = static_cast<std::uint32_t>(columns), rowCount = static_cast<std::uint32_t>(rows);
    if (!reserveGeometry(g, base + static_cast<std::uint32_t>(added), g.triangleCount + columnCount * rowCount * 2))
        return;

    const float rowStep = height / static_cast<float>(rows), columnStep = width / static_cast<float>(columns);
    float y = -height / 2.0f;
    // Rows run from the bottom up, so the second texture coordinate falls from 1 to 0. Positions
    // add up the step, while texture coordinates are divided afresh and hit 0 and 1 exactly at the
    // borders.
    for (int i = 0; i <= rows; ++i, y += rowStep) {
        float x = -width / 2.0f;
        for (int j = 0; j <= columns; ++j, x += columnStep) {
            Vertex& v = g.vertices[g.vertexCount++];
            v.position[0] = x;
            v.position[1] = y;
            v.position[2] = z;
            v.texcoord[0] = static_cast<float>(j) / static_cast<float>(columns);
            v.texcoord[1] = 1.0f - static_cast<float>(i) / static_cast<float>(rows);
            v.normal[0] = x * bend;
            v.normal[1] = y * bend;
            // The fixed 1 keeps the normal from being zero before scaling; with bend 1 at x = 1, y
            // = 0 it becomes about (0.71, 0, 0.71).
            v.normal[2] = 1.0f;
            normalise(v.normal);
        }
    }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // `a` is the cell's lower left vertex and `b` the one above it; `base` skips vertices
            // from earlier builders. In a 2 x 1 grid on an empty node, the second cell has a = 1,
            // b = 4 and yields (1, 4, 2) and (2, 4, 5), both clockwise seen from +z.
            const auto a = static_cast<std::uint16_t>(base + i * (columns + 1) + j);
            const auto b = static_cast<std::uint16_t>(base + (i + 1) * (columns + 1) + j);
            appendTriangle(g, a, b, static_cast<std::uint16_t>(a + 1));
            appendTriangle(g, static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(b + 1));
        }
}

void appendGeneratedMesh(NodeGeometry& g, const platform::GeneratedMesh& mesh, bool flip) {
    // The conversion fills an empty node; anything else is not a conversion.
    if (g.vertexCount != 0 || g.triangleCount != 0 || mesh.vertices.size() > maxNodeVertices) return;
    // Room is reserved for every face, so dropped faces merely leave spare triangle capacity.
    if (!reserveGeometry(g, static_cast<std::uint32_t>(mesh.vertices.size()), mesh.faceCount())) return;
    const std::size_t vertexTotal = mesh.vertices.size();
    for (std::uint32_t f = 0; f < mesh.faceCount(); ++f) {
        const std::uint16_t* t = mesh.indices.data() + 3 * f;
        // Compared with the mesh's own size because the node's vertex count is still 0 until the
        // loop below has run.
        if (t[0] >= vertexTotal || t[1] >= vertexTotal || t[2] >= vertexTotal) continue;
        if (flip)
            appendTriangle(g, t[0], t[2], t[1]);
        else
            appendTriangle(g, t[0], t[1], t[2]);
    }
    for (const platform::GeneratedVertex& source : mesh.vertices) {
        Vertex& v = g.vertices[g.vertexCount++];
        std::memcpy(v.position, source.position, sizeof v.position);
        std::memcpy(v.normal, source.normal, sizeof v.normal);
    }
}

namespace {

template <typename Turn>
void turnVertices(NodeGeometry& g, std::uint32_t first, std::uint32_t end, Turn turn) {
    // Clamping lets a caller pass an end past the last vertex; a range starting at or after the
    // end turns nothing.
    if (end > g.vertexCount) end = g.vertexCount;
    for (std::uint32_t i = first; i < end; ++i) {
        turn(g.vertices[i].position);
        turn(g.vertices[i].normal);
    }
}

}  // namespace

void turnAboutX(NodeGeometry& g, std::uint32_t first, std::uint32_t end) {
    turnVertices(g, first, end, [](float v[3]) {
        // Both components are saved first, since writing one would destroy the input of the other.
        // A grid facing +z ends up facing -y: (0, 0, 1) becomes (0, -1, 0).
        const float y = v[1], z = v[2];
        v[1] = -z;
        v[2] = y;
    });
}

void turnAboutY(NodeGeometry& g, std::uint32_t first, std::uint32_t end) {
    turnVertices(g, first, end, [](float v[3]) {
        // Sends (0, 0, 1) to (-1, 0, 0), so a grid facing +z ends up facing -x.
        const float x = v[0], z = v[2];
        v[0] = -z;
        v[2] = x;
    });
}

// Turns the whole node about the origin, so rotating after a translation also swings the vertices
// around it.
void rotateVertices(NodeGeometry& g, const Vector3& angles) {
    const Matrix m = rotationX(angles.x) * rotationY(angles.y) * rotationZ(angles.z);
    for (std::uint32_t i = 0; i < g.vertexCount; ++i) {
        float* p = g.vertices[i].position;
        float* n = g.vertices[i].normal;
        const Vector3 tp = transformCoord({p[0], p[1], p[2]}, m);
        const Vector3 tn = transformNormal({n[0], n[1], n[2]}, m);
        p[0] = tp.x, p[1] = tp.y, p[2] = tp.z;
        n[0] = tn.x, n[1] = tn.y, n[2] = tn.z;
    }
}

// Normals are directions and do not change under a shift.
void translateVertices(NodeGeometry& g, const Vector3& offset) {
    for (std::uint32_t i = 0; i < g.vertexCount; ++i) {
        g.vertices[i].position[0] += offset.x;
        g.vertices[i].position[1] += offset.y;
        g.vertices[i].position[2] += offset.z;
    }
}

}  // namespace vexa
