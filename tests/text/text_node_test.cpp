// Scale, baseline, alignment and placement of the text node, first on a known block
// "glyph" from a stand-in backend, then on the real letter of the first scene.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/text_backend.h"
#include "scene/text/text_node.h"
#include "tests/scene/recording_effect.h"
#include "tests/text/mesh_checks.h"

namespace vexa {
namespace {

// Every text is one block spanning x 1..3 and y -0.2..0.5 (a descender below the baseline).
class BlockBackend : public platform::TextBackend {
public:
    bool outlineText(const platform::FontDescription&, const char16_t*, float,
                     platform::TextOutline& outline) override {
        outline.points = {{1.0f, -0.2f}, {3.0f, -0.2f}, {3.0f, 0.5f}, {1.0f, 0.5f}};
        outline.contourEnds = {4};
        return true;
    }
    bool tessellate(const platform::TextOutline& outline, platform::Tessellation& fill) override {
        fill.points = outline.points;
        fill.indices = {0, 1, 2, 0, 2, 3};
        return true;
    }
};

struct Box {
    float lo[3] = {1e9f, 1e9f, 1e9f};
    float hi[3] = {-1e9f, -1e9f, -1e9f};
};

Box boundsOf(const TextNode& node) {
    Box box;
    for (std::uint32_t i = 0; i < node.geometry().vertexCount; ++i)
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::min(box.lo[a], node.geometry().vertices[i].position[a]);
            box.hi[a] = std::max(box.hi[a], node.geometry().vertices[i].position[a]);
        }
    return box;
}

class TextNodeBlock : public ::testing::Test {
protected:
    BlockBackend backend;
};

TEST_F(TextNodeBlock, AlignmentShiftsByNoneHalfOrAllOfTheWidth) {
    struct Case {
        std::int32_t alignment;
        float left, right;  // expected x range before the 0.78 scale
    };
    // The generator's x is kept; the shift subtracts half or all of the width, not min.x.
    const Case cases[] = {{0, 1.0f, 3.0f}, {1, 0.0f, 2.0f}, {2, -1.0f, 1.0f}, {7, 1.0f, 3.0f}};
    for (const Case& c : cases) {
        TextNode node;
        node.setTextBackend(backend);
        node.setText("x");
        node.setAlignment(c.alignment);
        node.setTextScale(1.0f);
        node.setExtrusion(0.2f);
        node.buildText();
        const Box box = boundsOf(node);
        EXPECT_FLOAT_EQ(box.lo[0], c.left * 0.78f) << "alignment " << c.alignment;
        EXPECT_FLOAT_EQ(box.hi[0], c.right * 0.78f) << "alignment " << c.alignment;
        // The lowest point sits on y = 0 and the lowest z on z = 0.
        EXPECT_FLOAT_EQ(box.lo[1], 0.0f);
        EXPECT_FLOAT_EQ(box.hi[1], 0.7f * 0.78f);
        EXPECT_FLOAT_EQ(box.lo[2], 0.0f);
        EXPECT_FLOAT_EQ(box.hi[2], 0.2f * 0.78f);
    }
    EXPECT_FLOAT_EQ(TextNode::alignmentShift(1, -2.0f, 4.0f), -3.0f);
}

TEST_F(TextNodeBlock, ScaleRotationAndOffsetApplyInThatOrder) {
    TextNode node;
    node.setTextBackend(backend);
    node.setText("x");
    node.setTextScale(2.0f);
    node.setExtrusion(0.5f);
    node.setTextRotation(0.0f, 1.5707964f, 0.0f);  // a quarter turn about y: x -> -z, z -> x
    node.setTextOffset(10.0f, 20.0f, 30.0f);
    node.setTextColour(0.25f, 0.5f, 0.75f, 1.0f);
    node.buildText();
    const float s = 2.0f * 0.78f;
    const Box box = boundsOf(node);
    EXPECT_NEAR(box.lo[0], 10.0f, 1e-5f);
    EXPECT_NEAR(box.hi[0], 10.0f + 0.5f * s, 1e-5f);
    EXPECT_NEAR(box.lo[1], 20.0f, 1e-5f);
    EXPECT_NEAR(box.hi[1], 20.0f + 0.7f * s, 1e-5f);
    EXPECT_NEAR(box.lo[2], 30.0f - 3.0f * s, 1e-5f);
    EXPECT_NEAR(box.hi[2], 30.0f - 1.0f * s, 1e-5f);
    const Vertex& v = node.geometry().vertices[0];
    EXPECT_EQ(v.colour[0], 0.25f);
    EXPECT_EQ(v.colour[3], 1.0f);
    EXPECT_EQ(v.texcoord[0], 0.0f);
}

TEST_F(TextNodeBlock, GeometryIsAClosedSolidInTheNodeWinding) {
    TextNode node;
    node.setTextBackend(backend);
    node.setText("x");
    node.setTextScale(1.0f);
    node.setExtrusion(0.2f);
    node.buildText();
    ASSERT_EQ(node.triangleCount(), 12);
    const NodeGeometry& g = node.geometry();
    std::vector<Vertex> vertices(g.vertices, g.vertices + g.vertexCount);
    std::vector<std::uint16_t> indices(g.indices, g.indices + 3 * g.triangleCount);
    // Front faces run clockwise seen from outside: the cross product points inward.
    const testing::MeshReport report = testing::inspectMesh(vertices, indices, -1.0);
    EXPECT_EQ(report.unmatchedEdges, 0u);
    EXPECT_EQ(report.inwardNormals, 0u);
    EXPECT_NEAR(report.volume, 2.0 * 0.7 * 0.2 * std::pow(0.78, 3), 1e-6);
}

TEST_F(TextNodeBlock, SecondBuildAndUnsupportedWeightsChangeNothing) {
    TextNode node;
    node.setTextBackend(backend);
    node.setFontWeight(2);
    EXPECT_EQ(node.font().weight, 900);
    node.setFontWeight(3);
    EXPECT_EQ(node.font().weight, 900);
    node.setText("x");
    node.setTextScale(1.0f);
    node.buildText();
    const std::uint16_t triangles = node.triangleCount();
    node.buildText();
    EXPECT_EQ(node.triangleCount(), triangles);
}

TEST(TextNode, WithoutFontBackendTheNodeStaysEmpty) {
    platform::TextBackend nothing;
    TextNode node;
    node.setTextBackend(nothing);
    node.setText("o");
    node.setTextScale(1.0f);
    node.buildText();
    EXPECT_EQ(node.vertexCount(), 0);
}

TEST(TextNode, RenderWithoutMaterialDrawsUntexturedWhite) {
    TextNode node;
    testing::RecordingEffect effect;
    testing::RecordingDevice device;
    SizedTarget target(16, 9);
    node.render(0.0f, identityMatrix(), device, &effect, target);
    ASSERT_EQ(effect.valuesOf("bUseDiffuseTexture").size(), 1u);
    EXPECT_EQ(effect.valuesOf("bUseDiffuseTexture")[0][0], 0.0f);
    EXPECT_EQ(effect.valuesOf("v4DiffuseColor")[0], (std::vector<float>{1, 1, 1, 1}));
    EXPECT_TRUE(effect.valuesOf("bUseNormalMap").empty());
}

TEST(TextNode, TheFirstScenesLetterIsACentredClosedSolid) {
    TextNode node;
    node.setFontName("Arial");
    node.setFontWeight(1);
    char name[64] = {};
    if (!platform::platformTextBackend().resolvedFaceName(node.font(), name, sizeof name))
        GTEST_SKIP() << "no installed font for Arial";
    node.setText("o");
    node.setAlignment(1);
    node.setTextScale(1.0f);
    node.setExtrusion(0.2f);
    node.setTextColour(1.0f, 1.0f, 1.0f, 1.0f);
    node.buildText();
    ASSERT_GT(node.triangleCount(), 0);
    const Box box = boundsOf(node);
    // Centring moves the letter left by half its width from the generator's x, which starts
    // at the left side bearing, so the letter sits just left of centre.
    EXPECT_LT(box.lo[0], 0.0f);
    EXPECT_GT(box.hi[0], 0.0f);
    EXPECT_LT(std::fabs(box.lo[0] + box.hi[0]), 0.1f);
    EXPECT_FLOAT_EQ(box.lo[1], 0.0f);
    EXPECT_FLOAT_EQ(box.lo[2], 0.0f);
    EXPECT_NEAR(box.hi[2], 0.2f * 0.78f, 1e-6f);
    const NodeGeometry& g = node.geometry();
    std::vector<Vertex> vertices(g.vertices, g.vertices + g.vertexCount);
    std::vector<std::uint16_t> indices(g.indices, g.indices + 3 * g.triangleCount);
    const testing::MeshReport report = testing::inspectMesh(vertices, indices, -1.0);
    EXPECT_EQ(report.unmatchedEdges, 0u);
    EXPECT_EQ(report.inwardNormals, 0u);
    EXPECT_GT(report.volume, 0.0);
}

}  // namespace
}  // namespace vexa
