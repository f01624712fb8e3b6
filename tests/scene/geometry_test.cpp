/*
 * Checks the code that fills a node's vertex and index arrays: grids, turns and moves of vertices,
 * conversion of generated meshes, and the shapes that ShapeNode builds from them. The low-level
 * tests call the functions on a NodeGeometry and read its arrays directly, so they depend on the
 * exact vertex order. The shape tests set the parameters first, call buildShape, and then judge
 * the finished mesh by its counts, closedness, outward normals and enclosed volume. Indices are 16
 * bits wide, which is why several tests probe the vertex limit.
 */
#include "scene/geometry.h"

#include <gtest/gtest.h>

#include <numbers>

#include "scene/shape_generators.h"
#include "scene/shape_node.h"
#include "tests/scene/mesh_check.h"

namespace vexa {
namespace {

using testing::checkMesh;

TEST(Grid, OneCellHasFourVerticesTwoClockwiseTrianglesAndCornerTexcoords) {
    NodeGeometry g;
    appendGrid(g, 1, 1, 2.0f, 4.0f, 0.5f, 0.0f);
    ASSERT_EQ(g.vertexCount, 4u);
    ASSERT_EQ(g.triangleCount, 2u);
    // The grid is centred on the origin, so a width of 2 and a height of 4 start at (-1, -2).
    // Texture v runs downwards and is 1 at the bottom edge.
    const Vertex& bottomLeft = g.vertices[0];
    EXPECT_FLOAT_EQ(bottomLeft.position[0], -1.0f);
    EXPECT_FLOAT_EQ(bottomLeft.position[1], -2.0f);
    EXPECT_FLOAT_EQ(bottomLeft.position[2], 0.5f);
    EXPECT_FLOAT_EQ(bottomLeft.texcoord[0], 0.0f);
    EXPECT_FLOAT_EQ(bottomLeft.texcoord[1], 1.0f);
    EXPECT_FLOAT_EQ(g.vertices[3].texcoord[0], 1.0f);
    EXPECT_FLOAT_EQ(g.vertices[3].texcoord[1], 0.0f);
    // Vertices run left to right, then bottom to top: 0 and 1 are the lower corners, 2 and 3 the
    // upper ones. The first triangle goes bottom left, top left, bottom right.
    const std::uint16_t expected[6] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.indices[i], expected[i]);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g.vertices[i].normal[2], 1.0f);
    // Clockwise seen from +z: the right-handed cross product points to -z.
    const auto report = checkMesh(g.vertices, g.vertexCount, g.indices, g.triangleCount);
    EXPECT_EQ(report.inwardNormals, 0);
}

TEST(Grid, BentNormalsLeanWithThePositionAndColoursStayZero) {
    NodeGeometry g;
    appendGrid(g, 2, 2, 2.0f, 2.0f, 1.0f, 1.0f);
    const Vertex& corner = g.vertices[0];  // (-1, -1, 1)
    // With full bend the normal is the normalized position: (-1, -1, 1) has length sqrt(3), so
    // each component is about 0.577 in size.
    const float n = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(corner.normal[0], -n, 1e-6f);
    EXPECT_NEAR(corner.normal[1], -n, 1e-6f);
    EXPECT_NEAR(corner.normal[2], n, 1e-6f);
    for (std::uint32_t i = 0; i < g.vertexCount; ++i)
        for (float c : g.vertices[i].colour) EXPECT_EQ(c, 0.0f);
}

TEST(Grid, AppendingOffsetsTheNewIndicesByTheOldVertexCount) {
    NodeGeometry g;
    appendGrid(g, 1, 1, 1, 1, 0, 0);
    appendGrid(g, 1, 1, 1, 1, 0, 0);
    ASSERT_EQ(g.vertexCount, 8u);
    ASSERT_EQ(g.triangleCount, 4u);
    // The second grid's first triangle is 0, 2, 1 shifted by the four vertices already there,
    // giving 4, 6, 5.
    EXPECT_EQ(g.indices[6], 4);
    EXPECT_EQ(g.indices[7], 6);
    EXPECT_EQ(g.indices[8], 5);
}

// A grid has (columns + 1) x (rows + 1) vertices: 256 x 256 = 65,536 is refused, 255 x 257 =
// 65,535 fits. A refused grid is dropped whole, with no partial rows or triangles.
TEST(Grid, NoCellsOrMoreVerticesThanANodeHoldsAppendNothing) {
    NodeGeometry g;
    appendGrid(g, 0, 3, 1, 1, 0, 0);
    appendGrid(g, 3, -1, 1, 1, 0, 0);
    EXPECT_EQ(g.vertexCount, 0u);
    EXPECT_EQ(g.triangleCount, 0u);
    appendGrid(g, 255, 255, 1, 1, 0, 0);  // 65,536 vertices: one too many
    EXPECT_EQ(g.vertexCount, 0u);
    appendGrid(g, 254, 256, 1, 1, 0, 0);  // 65,535 vertices: the most a node holds
    EXPECT_EQ(g.vertexCount, 65535u);
    // The limit counts what the node already holds, so even four more vertices are refused.
    appendGrid(g, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(g.vertexCount, 65535u);
    EXPECT_EQ(g.triangleCount, 254u * 256u * 2u);
}

TEST(Geometry, ReservingLessThanTheNodeHoldsKeepsEverything) {
    NodeGeometry g;
    appendGrid(g, 2, 2, 1, 1, 0, 0);
    // The 2x2 grid holds 9 vertices and 8 triangles. Room for 100 triangles does not help when 3
    // vertices are too few, and the refusal leaves the capacity as it was.
    EXPECT_FALSE(reserveGeometry(g, 3, 100));
    EXPECT_EQ(g.vertexCapacity, 9u);
    EXPECT_TRUE(reserveGeometry(g, 20, 20));
    EXPECT_EQ(g.vertexCount, 9u);
    EXPECT_FLOAT_EQ(g.vertices[8].position[0], 0.5f);
    // Growing must carry the old contents over: index 23 is the last of 8 x 3 and still names the
    // last vertex.
    EXPECT_EQ(g.indices[23], 8);
}

TEST(QuarterTurns, ThreeTurnsAboutXUndoOneAndTwoAboutYNegateXAndZ) {
    NodeGeometry once, thrice;
    // The bend gives the normals y and z parts, so the comparison of normals below has something
    // to turn.
    appendGrid(once, 1, 1, 2.0f, 4.0f, 0.5f, 1.0f);
    appendGrid(thrice, 1, 1, 2.0f, 4.0f, 0.5f, 1.0f);
    turnAboutX(once, 0, 4);
    for (int i = 0; i < 3; ++i) turnAboutX(thrice, 0, 4);
    // One turn maps (x, y, z) to (x, -z, y); three turns are the quarter turn the other way,
    // (x, y, z) to (x, z, -y), so they differ from one turn by a half turn about x.
    for (std::uint32_t i = 0; i < 4; ++i)
        for (int d = 1; d < 3; ++d) {
            EXPECT_FLOAT_EQ(thrice.vertices[i].position[d], -once.vertices[i].position[d]);
            EXPECT_FLOAT_EQ(thrice.vertices[i].normal[d], -once.vertices[i].normal[d]);
        }
    EXPECT_FLOAT_EQ(once.vertices[0].position[1], -0.5f);  // (-1, -2, 0.5) -> (-1, -0.5, -2)
    EXPECT_FLOAT_EQ(once.vertices[0].position[2], -2.0f);

    NodeGeometry y;
    appendGrid(y, 1, 1, 2.0f, 4.0f, 0.5f, 0.0f);
    // Each call maps (x, y, z) to (-z, y, x), so two take (-1, -2, 0.5) to (1, -2, -0.5). This is
    // the opposite direction to a positive y angle in rotateVertices.
    turnAboutY(y, 0, 4);
    turnAboutY(y, 0, 4);
    EXPECT_FLOAT_EQ(y.vertices[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(y.vertices[0].position[1], -2.0f);
    EXPECT_FLOAT_EQ(y.vertices[0].position[2], -0.5f);
    EXPECT_FLOAT_EQ(y.vertices[0].normal[2], -1.0f);
    // Only the given range turns; an empty range leaves everything alone.
    turnAboutY(y, 1, 1);
    // The range runs from the first index up to, but not including, the second, so a start past
    // the end is empty as well.
    turnAboutY(y, 4, 2);
    turnAboutY(y, 3, 4);
    EXPECT_FLOAT_EQ(y.vertices[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(y.vertices[3].position[0], 0.5f);  // (-1, 2, -0.5) -> (0.5, 2, -1)
}

TEST(RotateVertices, TurnsAboutXThenYThenZAndKeepsNormalsAsDirections) {
    NodeGeometry g;
    appendGrid(g, 1, 1, 2.0f, 2.0f, 0.0f, 0.0f);
    // Moves positions only. If the normals moved too, they would reach length 2 and fail the check
    // for -1 below.
    translateVertices(g, {0, 0, 1});
    const float half = std::numbers::pi_v<float> / 2;
    rotateVertices(g, {half, half, 0});
    // Normal (0, 0, 1): about x to (0, -1, 0), about y stays (0, -1, 0).
    EXPECT_NEAR(g.vertices[0].normal[0], 0.0f, 1e-6f);
    EXPECT_NEAR(g.vertices[0].normal[1], -1.0f, 1e-6f);
    // Position (-1, -1, 1): about x to (-1, -1, -1), then about y (x, y, z) -> (z, y, -x)
    // gives (-1, -1, 1).
    EXPECT_NEAR(g.vertices[0].position[0], -1.0f, 1e-6f);
    EXPECT_NEAR(g.vertices[0].position[1], -1.0f, 1e-6f);
    EXPECT_NEAR(g.vertices[0].position[2], 1.0f, 1e-6f);
    // Vertex 1 (1, -1, 1): about x to (1, -1, -1), about y to (-1, -1, -1): x turns first.
    EXPECT_NEAR(g.vertices[1].position[0], -1.0f, 1e-6f);
    // Turning about y first would send vertex 1 to (1, 1, -1). The x check above tells the two
    // orders apart; z is -1 either way.
    EXPECT_NEAR(g.vertices[1].position[2], -1.0f, 1e-6f);
}

TEST(GeneratedMesh, ConversionFlipsEveryFaceAndCopiesPositionsAndNormals) {
    platform::GeneratedMesh mesh;
    mesh.vertices = {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
    mesh.indices = {0, 1, 2};
    NodeGeometry g;
    appendGeneratedMesh(g, mesh, true);
    ASSERT_EQ(g.triangleCount, 1u);
    // A flip swaps the second and third index of a face and leaves the vertices in their order, so
    // the positions and normals still match the source.
    EXPECT_EQ(g.indices[1], 2);
    EXPECT_EQ(g.indices[2], 1);
    EXPECT_FLOAT_EQ(g.vertices[1].position[0], 1.0f);
    EXPECT_FLOAT_EQ(g.vertices[2].normal[2], 1.0f);
    EXPECT_EQ(g.vertices[2].texcoord[0], 0.0f);
    NodeGeometry unflipped;
    appendGeneratedMesh(unflipped, mesh, false);
    EXPECT_EQ(unflipped.indices[1], 1);
    // Only an empty node converts, and faces naming missing vertices are dropped.
    appendGeneratedMesh(unflipped, mesh, false);
    // The second append finds the node occupied and adds nothing; otherwise there would be two
    // triangles.
    EXPECT_EQ(unflipped.triangleCount, 1u);
    // The mesh has vertices 0 to 2, so the face naming 3 is dropped while the valid face before it
    // stays.
    mesh.indices = {0, 1, 2, 0, 1, 3};
    NodeGeometry partial;
    appendGeneratedMesh(partial, mesh, true);
    EXPECT_EQ(partial.triangleCount, 1u);
}

// What size means depends on the type: edge lengths for the box, the radius in x for the sphere,
// tube and ring radius for the torus, radius and length for the cylinder.
struct ShapeCase {
    const char* name;
    std::uint32_t type;
    Vector3 size;
    std::uint32_t sphereSegments, sides, rings;
    std::uint32_t vertices, triangles;  // 0: not checked
    double volume, volumeTolerance;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreClosedAndFaceOutwardUnderTheDefaultCulling) {
    const ShapeCase& c = GetParam();
    ShapeNode shape;
    shape.setShapeType(c.type);
    shape.setSize(c.size);
    // One segment per direction makes each box face a single cell, hence 6 x 4 = 24 vertices and
    // 12 triangles.
    shape.setSegments(1, 1, 1);
    shape.setSphereSegments(c.sphereSegments);
    shape.setSidesAndRings(c.sides, c.rings);
    shape.buildShape();
    const NodeGeometry& g = shape.geometry();
    if (c.vertices) {
        EXPECT_EQ(g.vertexCount, c.vertices);
    }
    if (c.triangles) {
        EXPECT_EQ(g.triangleCount, c.triangles);
    }
    const auto report = checkMesh(g.vertices, g.vertexCount, g.indices, g.triangleCount);
    EXPECT_EQ(report.openOrTwistedEdges, 0);
    EXPECT_EQ(report.inwardNormals, 0);
    // Guards the scale as well as the winding, which the edge and normal checks alone would not.
    EXPECT_NEAR(report.enclosedVolume, c.volume, c.volumeTolerance);
}

const double pi = std::numbers::pi;
// For the cylinder, rings is the number of faces around the axis, so 6 and 3 make the prisms.
// Prism volumes are exact, for example 1.5 x sqrt(3) x 0.3 = 0.779 for the hexagon. Sphere and
// torus are compared with the smooth solid, so their tolerances must allow for the flat facets.
INSTANTIATE_TEST_SUITE_P(
    Recipes, Shapes,
    ::testing::Values(
        ShapeCase{"box", ShapeBox, {1, 2, 3}, 0, 0, 0, 24, 12, 6.0, 1e-5},
        ShapeCase{"sphere", ShapeSphere, {1, 0, 0}, 64, 0, 0, 64 * 63 + 2, 0, 4.0 / 3.0 * pi, 0.02},
        ShapeCase{"torus", ShapeTorus, {0.2f, 1.0f, 0}, 0, 32, 64, 32 * 64, 0, 2 * pi* pi * 0.2 * 0.2, 0.01},
        ShapeCase{"hexagonal prism", ShapeCylinder, {1, 0.3f, 0}, 0, 20, 6, 0, 0, 1.5 * std::sqrt(3.0) * 0.3, 1e-4},
        ShapeCase{"triangular prism",
                  ShapeCylinder,
                  {0.43f, 0.1f, 0},
                  0,
                  20,
                  3,
                  0,
                  0,
                  0.75 * std::sqrt(3.0) * 0.43 * 0.43 * 0.1,
                  1e-5}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces are replaced.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(Shapes, BoxWithSharedEdgesDuplicatesVerticesPerFace) {
    ShapeNode box;
    box.setShapeType(ShapeBox);
    box.setSize({1, 1, 1});
    box.setSegments(2, 3, 4);
    box.buildShape();
    // Faces: (2x3) twice, (4x3) twice, (2x4) twice.
    EXPECT_EQ(box.geometry().vertexCount, 2u * (3 * 4) + 2u * (5 * 4) + 2u * (3 * 5));
    // Each face is a separate grid, so edge vertices are not shared: 24 + 40 + 30 = 94 vertices.
    // The triangles come to 2 x 2 x 26 = 104.
    EXPECT_EQ(box.geometry().triangleCount, 2u * (2 * (6 + 12 + 8)));
}

TEST(Shapes, TorusAndCylinderStandAlongY) {
    ShapeNode cylinder;
    cylinder.setShapeType(ShapeCylinder);
    // The second value is the cylinder's length, centred on the origin, but the torus's ring
    // radius further down.
    cylinder.setRadii(0.5f, 4.0f);
    cylinder.setSidesAndRings(2, 8);
    cylinder.buildShape();
    float minY = 1e9f, maxY = -1e9f, maxX = 0;
    for (std::uint32_t i = 0; i < cylinder.geometry().vertexCount; ++i) {
        minY = std::min(minY, cylinder.geometry().vertices[i].position[1]);
        maxY = std::max(maxY, cylinder.geometry().vertices[i].position[1]);
        maxX = std::max(maxX, std::abs(cylinder.geometry().vertices[i].position[0]));
    }
    EXPECT_NEAR(minY, -2.0f, 1e-6f);
    EXPECT_NEAR(maxY, 2.0f, 1e-6f);
    // With eight faces around the axis a vertex lies on the x axis, so the widest x equals the
    // radius.
    EXPECT_NEAR(maxX, 0.5f, 1e-6f);

    ShapeNode torus;
    torus.setShapeType(ShapeTorus);
    torus.setRadii(0.1f, 1.0f);
    torus.setSidesAndRings(8, 16);
    torus.buildShape();
    // The ring lies in the xz plane, so y never exceeds the tube radius. A torus lying along
    // another axis would reach 1.1.
    for (std::uint32_t i = 0; i < torus.geometry().vertexCount; ++i)
        EXPECT_LE(std::abs(torus.geometry().vertices[i].position[1]), 0.1f + 1e-6f);
}

TEST(Shapes, OffsetAndRotationApplyAfterTheRecipeRotationFirst) {
    ShapeNode plane;
    plane.setShapeType(ShapePlane);
    plane.setSize({2, 2, 0});
    plane.setSegments(1, 1, 1);
    plane.setShapeRotation({0, std::numbers::pi_v<float> / 2, 0});
    plane.setShapeOffset({5, 0, 0});
    plane.buildShape();
    // The plane faced +z; a quarter turn about y makes it face +x, then it moves to x = 5.
    EXPECT_NEAR(plane.geometry().vertices[0].normal[0], 1.0f, 1e-6f);
    // Moving first would put the offset through the turn, (5, 0, 0) to (0, 0, -5), and x would end
    // near 0.
    EXPECT_NEAR(plane.geometry().vertices[0].position[0], 5.0f, 1e-6f);
}

TEST(Shapes, UnknownTypeAndDegenerateCountsBuildNothing) {
    ShapeNode unknown;
    unknown.setShapeType(7);
    unknown.buildShape();
    EXPECT_EQ(unknown.geometry().vertexCount, 0u);
    // Fewer than three steps around cannot enclose anything, so the generators return an empty
    // mesh instead of a flat one.
    EXPECT_TRUE(generateSphere(1, 1, 5).vertices.empty());
    EXPECT_TRUE(generateTorus(1, 2, 2, 5).vertices.empty());
    EXPECT_TRUE(generateCylinder(1, 1, 1, 2, 1).vertices.empty());
    EXPECT_TRUE(generateSphere(1, 300, 300).vertices.empty());  // past the 16-bit index range
}

}  // namespace
}  // namespace vexa
