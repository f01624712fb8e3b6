#pragma once
// Checks a triangle list for closed, outward-facing geometry in the system's winding (front
// faces clockwise from outside). Vertices at the same position count as one, so shapes made
// of separate faces (boxes) qualify when their faces meet.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "gpu/vertex.h"

namespace vexa::testing {

struct MeshReport {
    int openOrTwistedEdges = 0;  // directed edges without exactly one opposite partner
    int inwardNormals = 0;       // faces whose vertex normals disagree with the face side
    double enclosedVolume = 0;   // positive when the front faces point outward
};

inline MeshReport checkMesh(const Vertex* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                            std::uint32_t triangleCount) {
    // Weld within 1e-4: positions are hashed into 1e-3 cells and matched against the
    // neighbouring cells too, so a rounding boundary never splits a shared corner.
    using Key = std::tuple<long, long, long>;
    std::map<Key, std::vector<int>> cells;
    std::vector<const float*> representatives;
    std::vector<int> id(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const float* p = vertices[i].position;
        const long cx = std::lround(p[0] * 1e3), cy = std::lround(p[1] * 1e3), cz = std::lround(p[2] * 1e3);
        int found = -1;
        for (long dx = -1; dx <= 1 && found < 0; ++dx)
            for (long dy = -1; dy <= 1 && found < 0; ++dy)
                for (long dz = -1; dz <= 1 && found < 0; ++dz) {
                    const auto cell = cells.find({cx + dx, cy + dy, cz + dz});
                    if (cell == cells.end()) continue;
                    for (int r : cell->second) {
                        const float* q = representatives[r];
                        if (std::abs(p[0] - q[0]) < 1e-4f && std::abs(p[1] - q[1]) < 1e-4f &&
                            std::abs(p[2] - q[2]) < 1e-4f) {
                            found = r;
                            break;
                        }
                    }
                }
        if (found < 0) {
            found = static_cast<int>(representatives.size());
            representatives.push_back(p);
            cells[{cx, cy, cz}].push_back(found);
        }
        id[i] = found;
    }
    std::map<std::pair<int, int>, int> edges;
    MeshReport report;
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        const std::uint16_t* tri = indices + 3 * t;
        const float* a = vertices[tri[0]].position;
        const float* b = vertices[tri[1]].position;
        const float* c = vertices[tri[2]].position;
        const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The system's front side is opposite the right-handed cross product.
        const double outward[3] = {-(ab[1] * ac[2] - ab[2] * ac[1]), -(ab[2] * ac[0] - ab[0] * ac[2]),
                                   -(ab[0] * ac[1] - ab[1] * ac[0])};
        double normalSum[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 3; ++d) normalSum[d] += vertices[tri[k]].normal[d];
        if (outward[0] * normalSum[0] + outward[1] * normalSum[1] + outward[2] * normalSum[2] <= 0)
            ++report.inwardNormals;
        report.enclosedVolume += (a[0] * outward[0] + a[1] * outward[1] + a[2] * outward[2]) / 6.0;
        for (int k = 0; k < 3; ++k) {
            const int from = id[tri[k]], to = id[tri[(k + 1) % 3]];
            if (from != to) ++edges[{from, to}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) ++report.openOrTwistedEdges;
    }
    return report;
}

}  // namespace vexa::testing
