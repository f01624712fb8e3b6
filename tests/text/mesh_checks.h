#pragma once
// Checks that a triangle mesh is a closed, consistently oriented solid whose normals face
// out. Vertices are matched by position, since caps and walls keep their own copies.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace vexa::testing {

struct MeshReport {
    std::size_t triangles = 0;
    std::size_t unmatchedEdges = 0;  // directed edges without exactly one opposite twin
    std::size_t inwardNormals = 0;   // vertex normals facing away from their triangle
    double volume = 0.0;             // signed; positive for an outward-facing solid
    double frontArea = 0.0;          // area of the triangles facing +z
};

// `outwardSign` is +1 when (b - a) x (c - a) points out of the solid, -1 when it points in.
template <typename Vertex, typename Index>
MeshReport inspectMesh(const std::vector<Vertex>& vertices, const std::vector<Index>& indices, double outwardSign) {
    MeshReport report;
    using Key = std::array<std::uint32_t, 3>;
    std::map<Key, std::uint32_t> ids;
    auto id = [&](const Vertex& v) {
        Key key;
        std::memcpy(key.data(), v.position, sizeof key);
        return ids.emplace(key, std::uint32_t(ids.size())).first->second;
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    report.triangles = indices.size() / 3;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vertex* corner[3] = {&vertices[indices[t]], &vertices[indices[t + 1]], &vertices[indices[t + 2]]};
        std::uint32_t c[3];
        for (int i = 0; i < 3; ++i) c[i] = id(*corner[i]);
        for (int i = 0; i < 3; ++i) ++edges[{c[i], c[(i + 1) % 3]}];
        const float* a = corner[0]->position;
        const float* b = corner[1]->position;
        const float* d = corner[2]->position;
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double w[3] = {double(d[0]) - a[0], double(d[1]) - a[1], double(d[2]) - a[2]};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        for (double& x : n) x *= outwardSign;
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        report.volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6.0;
        if (n[2] > 0.0 && length > 0.0 && n[2] > 0.999 * length) report.frontArea += length / 2.0;
        if (length == 0.0) continue;
        for (const Vertex* v : corner) {
            const double dot = (v->normal[0] * n[0] + v->normal[1] * n[1] + v->normal[2] * n[2]) / length;
            if (dot < 0.5) ++report.inwardNormals;
        }
    }
    for (const auto& [edge, count] : edges) {
        auto twin = edges.find({edge.second, edge.first});
        if (count != 1 || twin == edges.end() || twin->second != 1) ++report.unmatchedEdges;
    }
    return report;
}

}  // namespace vexa::testing
