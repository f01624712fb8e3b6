/*
 * Exports a scene by recording one render pass and writing every recorded draw as its own OBJ
 * object. Each draw's vertices are moved to world space by the matrix it was drawn under, so a
 * mesh drawn several times appears several times. A running index base passes from draw to draw
 * because OBJ numbers vertices across the whole file.
 */
#include "tools/vexa-inspect/obj_export.h"

#include <cmath>
#include <cstdio>

#include "tools/vexa-inspect/draw_capture.h"
#include "tools/common/output_file.h"

namespace vexa::inspect {

namespace {

// Normals follow the inverse transpose of the world matrix's linear part.
Matrix normalMatrix(const Matrix& world) {
    // For a scale of (2, 1, 1) the result scales x by 0.5, which keeps normals perpendicular to
    // the stretched surface.
    Matrix linear = world;
    // Drops the translation, which must not affect directions.
    for (int i = 0; i < 3; ++i) linear.m[3][i] = linear.m[i][3] = 0.0f;
    linear.m[3][3] = 1.0f;
    const Matrix inv = inverse(linear);
    Matrix transposed;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transposed.m[r][c] = inv.m[c][r];
    return transposed;
}

// The sign tells whether the matrix mirrors: a scale of (-1, 1, 1) gives -1.
float determinant3(const Matrix& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

void writeDraw(std::FILE* f, const Scene& scene, const CapturedDraw& draw, std::size_t number,
               unsigned long long& base) {
    const SceneNode& node = *draw.node;
    // The draw number keeps names distinct when one node is drawn repeatedly.
    std::fprintf(f, "o %s_%zu\n", scene.label(&node)[0] ? scene.label(&node) : "mesh", number);
    const Matrix normals = normalMatrix(draw.world);
    for (std::uint32_t i = 0; i < node.vertexCount(); ++i) {
        const Vertex& v = node.vertexData()[i];
        const Vector3 p = transformCoord({v.position[0], v.position[1], v.position[2]}, draw.world);
        std::fprintf(f, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
    }
    for (std::uint32_t i = 0; i < node.vertexCount(); ++i) {
        const Vertex& v = node.vertexData()[i];
        Vector3 n = transformNormal({v.normal[0], v.normal[1], v.normal[2]}, normals);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A zero normal is written as it is, avoiding a division by zero.
        if (length > 0) n = {n.x / length, n.y / length, n.z / length};
        std::fprintf(f, "vn %.6g %.6g %.6g\n", n.x, n.y, n.z);
    }
    // The engine's front faces run clockwise from outside; OBJ's run counter-clockwise. A
    // mirroring world matrix flips the winding once more.
    const bool mirrored = determinant3(draw.world) < 0;
    for (std::uint32_t t = 0; t < node.triangleCount(); ++t) {
        const std::uint16_t* tri = node.indexData() + 3 * t;
        // With base 1 and indices 0, 1, 2, an unmirrored triangle becomes 1, 3, 2 and a mirrored
        // one stays 1, 2, 3.
        const unsigned long long a = base + tri[0], b = base + tri[mirrored ? 1 : 2], c = base + tri[mirrored ? 2 : 1];
        std::fprintf(f, "f %llu//%llu %llu//%llu %llu//%llu\n", a, a, b, b, c, c);
    }
    // After a first mesh of 24 vertices, the next one starts at 25.
    base += node.vertexCount();
}

}  // namespace

void exportSceneObj(Scene& scene, const std::string& path) {
    const PassCapture capture = capturePass(scene, 0.0f, 1920, 1080);
    tools::OutputFile out(path);
    std::FILE* f = out.open();
    std::fprintf(f, "# %s: %zu meshes, %llu triangles, world space\n", scene.title().c_str(), capture.draws.size(),
                 static_cast<unsigned long long>(capture.triangles()));
    // OBJ indices start at 1.
    unsigned long long base = 1;
    for (std::size_t i = 0; i < capture.draws.size(); ++i) writeDraw(f, scene, capture.draws[i], i, base);
    out.commit();
}

}  // namespace vexa::inspect
