/*
 * Builds vertex and index lists for a sphere, a torus and a capped cylinder. Each generator first
 * checks its counts and returns an empty mesh if they are too small or need too many vertices. It
 * then adds vertices in a fixed ring-by-ring order, and a small index function turns ring and
 * slice numbers back into positions in that list. The order of the vertex loops and the index
 * formulas therefore have to change together.
 */
#include "scene/shape_generators.h"

#include <cmath>
#include <numbers>

namespace vexa {

namespace {

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// Meshes past the 16-bit index range are refused whole rather than wrapped.
bool fitsIndices(std::uint64_t vertices) { return vertices <= maxNodeVertices; }

// The returned index is narrowed to 16 bits, so callers test the full vertex count with
// fitsIndices before adding the first vertex.
std::uint16_t addVertex(platform::GeneratedMesh& mesh, float px, float py, float pz, float nx, float ny, float nz) {
    mesh.vertices.push_back({{px, py, pz}, {nx, ny, nz}});
    return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
}

// The order of a, b, c sets the side the face points to, and the index is narrowed here without a
// check.
void addFace(platform::GeneratedMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.push_back(static_cast<std::uint16_t>(a));
    mesh.indices.push_back(static_cast<std::uint16_t>(b));
    mesh.indices.push_back(static_cast<std::uint16_t>(c));
}

}  // namespace

platform::GeneratedMesh generateSphere(float radius, std::uint32_t slices, std::uint32_t stacks) {
    platform::GeneratedMesh mesh;
    // One vertex per slice on each inner ring plus the two poles: 20 slices and 20 stacks need 20
    // * 19 + 2 = 382. The product is taken in 64 bits so that huge counts cannot wrap to a small
    // number and pass.
    if (slices < 2 || stacks < 2 || !fitsIndices(std::uint64_t(slices) * (stacks - 1) + 2)) return mesh;
    const std::uint32_t top = addVertex(mesh, 0, 0, radius, 0, 0, 1);
    // The rings run from 1 to stacks - 1, because at either pole a whole ring would collapse into
    // one point.
    for (std::uint32_t i = 1; i < stacks; ++i) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(stacks);
        for (std::uint32_t j = 0; j < slices; ++j) {
            const float phi = twoPi * static_cast<float>(j) / static_cast<float>(slices);
            const float nx = std::sin(theta) * std::cos(phi), ny = std::sin(theta) * std::sin(phi),
                        nz = std::cos(theta);
            addVertex(mesh, radius * nx, radius * ny, radius * nz, nx, ny, nz);
        }
    }
    const std::uint32_t bottom = addVertex(mesh, 0, 0, -radius, 0, 0, -1);
    // The leading 1 skips the top pole, and the modulo joins the last slice to the first: with 20
    // slices, ring(2, 20) is 21, the same as ring(2, 0).
    auto ring = [&](std::uint32_t i, std::uint32_t j) { return 1 + (i - 1) * slices + j % slices; };
    for (std::uint32_t j = 0; j < slices; ++j) addFace(mesh, top, ring(1, j), ring(1, j + 1));
    // Two triangles per quad between neighbouring rings. With 2 stacks there is a single ring, so
    // this loop does nothing and the two pole fans meet directly.
    for (std::uint32_t i = 1; i + 1 < stacks; ++i)
        for (std::uint32_t j = 0; j < slices; ++j) {
            addFace(mesh, ring(i, j), ring(i + 1, j), ring(i, j + 1));
            addFace(mesh, ring(i, j + 1), ring(i + 1, j), ring(i + 1, j + 1));
        }
    for (std::uint32_t j = 0; j < slices; ++j) addFace(mesh, ring(stacks - 1, j), bottom, ring(stacks - 1, j + 1));
    return mesh;
}

platform::GeneratedMesh generateTorus(float innerRadius, float outerRadius, std::uint32_t sides, std::uint32_t rings) {
    platform::GeneratedMesh mesh;
    // A torus has no poles and repeats no seam vertices, so sides * rings is the exact count.
    if (sides < 3 || rings < 3 || !fitsIndices(std::uint64_t(sides) * rings)) return mesh;
    for (std::uint32_t i = 0; i < rings; ++i) {
        const float theta = twoPi * static_cast<float>(i) / static_cast<float>(rings);
        for (std::uint32_t j = 0; j < sides; ++j) {
            const float phi = twoPi * static_cast<float>(j) / static_cast<float>(sides);
            const float nx = std::cos(phi) * std::cos(theta), ny = std::cos(phi) * std::sin(theta), nz = std::sin(phi);
            // Distance of the vertex from the z axis: a tube of radius 1 on a circle of radius 3
            // goes from 4 at phi = 0 to 2 at phi = pi.
            const float centre = outerRadius + innerRadius * std::cos(phi);
            addVertex(mesh, centre * std::cos(theta), centre * std::sin(theta), innerRadius * nz, nx, ny, nz);
        }
    }
    // Wraps in both directions: with 20 rings and 20 sides, at(19, 19) is 399 and at(20, 20) is 0
    // again.
    auto at = [&](std::uint32_t i, std::uint32_t j) { return (i % rings) * sides + j % sides; };
    for (std::uint32_t i = 0; i < rings; ++i)
        for (std::uint32_t j = 0; j < sides; ++j) {
            addFace(mesh, at(i, j), at(i + 1, j), at(i, j + 1));
            addFace(mesh, at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return mesh;
}

platform::GeneratedMesh generateCylinder(float radius1, float radius2, float length, std::uint32_t slices,
                                         std::uint32_t stacks) {
    platform::GeneratedMesh mesh;
    // The side takes stacks + 1 rings and each cap a ring plus its centre: 20 slices and 20 stacks
    // give 420 + 42 = 462 vertices.
    if (slices < 3 || stacks < 1 || !fitsIndices(std::uint64_t(slices) * (stacks + 1) + 2 * (slices + 1))) return mesh;
    // Side normals tilt with the slope between the two radii.
    const float slope = length != 0.0f ? (radius1 - radius2) / length : 0.0f;
    // Keeps the tilted normal at unit length. Radii 2 and 1 over length 1 give slope 1 and scale
    // 0.707, so the normal at phi = 0 is (0.707, 0, 0.707).
    const float normalScale = 1.0f / std::sqrt(1.0f + slope * slope);
    for (std::uint32_t k = 0; k <= stacks; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(stacks);
        const float z = -length / 2.0f + length * t, r = radius1 + (radius2 - radius1) * t;
        for (std::uint32_t j = 0; j < slices; ++j) {
            const float phi = twoPi * static_cast<float>(j) / static_cast<float>(slices);
            const float c = std::cos(phi), s = std::sin(phi);
            addVertex(mesh, r * c, r * s, z, c * normalScale, s * normalScale, slope * normalScale);
        }
    }
    auto side = [&](std::uint32_t k, std::uint32_t j) { return k * slices + j % slices; };
    for (std::uint32_t k = 0; k < stacks; ++k)
        for (std::uint32_t j = 0; j < slices; ++j) {
            addFace(mesh, side(k, j), side(k, j + 1), side(k + 1, j));
            addFace(mesh, side(k, j + 1), side(k + 1, j + 1), side(k + 1, j));
        }
    // Caps: a centre and a ring of their own, so the rim keeps a hard edge.
    for (int end = 0; end < 2; ++end) {
        const float z = end ? length / 2.0f : -length / 2.0f, nz = end ? 1.0f : -1.0f;
        const float r = end ? radius2 : radius1;
        const std::uint32_t centre = addVertex(mesh, 0, 0, z, 0, 0, nz);
        for (std::uint32_t j = 0; j < slices; ++j) {
            const float phi = twoPi * static_cast<float>(j) / static_cast<float>(slices);
            addVertex(mesh, r * std::cos(phi), r * std::sin(phi), z, 0, 0, nz);
        }
        for (std::uint32_t j = 0; j < slices; ++j) {
            // The rim vertices directly follow their centre, and b wraps to the first one at the
            // last slice.
            const std::uint32_t a = centre + 1 + j, b = centre + 1 + (j + 1) % slices;
            // The two caps face opposite ways along z, so one of them needs the reverse order.
            if (end)
                addFace(mesh, centre, a, b);
            else
                addFace(mesh, centre, b, a);
        }
    }
    return mesh;
}

}  // namespace vexa
