// Extruded glyphs must be closed solids facing out, holes included. The glyphs come from
// the installed fonts; without a font backend the font cases are skipped.
#include <gtest/gtest.h>

#include "scene/text/glyph_extrusion.h"
#include "tests/text/mesh_checks.h"

namespace vexa {
namespace {

// Builds solid meshes from outlines, both hand-made ones and those of installed glyphs, and checks
// their geometry with inspectMesh instead of comparing vertices. Hand-made outlines go through
// tessellate and then extrudeOutline, which needs the fill of that same outline; text goes through
// buildTextMesh, which takes the backend, font and string at once. The shared check wants a
// non-empty mesh whose edges all pair up, whose normals face out and whose volume agrees with its
// front area and depth. Cases that need a font first ask the backend whether the face resolves.
platform::FontDescription face(const char* name, std::int32_t weight) {
    platform::FontDescription font;
    font.weight = weight;
    platform::setFaceName(font, name);
    return font;
}

bool haveFont(const platform::FontDescription& font) {
    char name[64] = {};
    return platform::platformTextBackend().resolvedFaceName(font, name, sizeof name);
}

void expectSolid(const platform::GeneratedMesh& mesh, float extrusion, const char* what) {
    // A fatal assertion in a helper leaves only the helper, so the calling test carries on with
    // its next glyph. Stopping here keeps the checks below from running on an empty mesh.
    ASSERT_FALSE(mesh.indices.empty()) << what;
    const testing::MeshReport report = testing::inspectMesh(mesh.vertices, mesh.indices, 1.0);
    EXPECT_EQ(report.unmatchedEdges, 0u) << what;
    EXPECT_EQ(report.inwardNormals, 0u) << what;
    EXPECT_GT(report.volume, 0.0) << what;
    // A prism's volume is its cross-section times its depth.
    EXPECT_NEAR(report.volume, report.frontArea * extrusion, 1e-4 * report.volume) << what;
}

TEST(GlyphExtrusion, SquareWithSquareHoleIsAClosedSolid) {
    platform::TextOutline outline;
    // Outer square counter-clockwise, hole clockwise: a frame of area 16 - 4.
    outline.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}};
    // Each entry is the index one past its contour's last point: points 0 to 3 are the outer
    // square and 4 to 7 the hole.
    outline.contourEnds = {4, 8};
    platform::Tessellation fill;
    if (!platform::platformTextBackend().tessellate(outline, fill)) GTEST_SKIP() << "no tessellator in this build";
    platform::GeneratedMesh mesh;
    ASSERT_TRUE(extrudeOutline(outline, fill, 0.5f, mesh));
    expectSolid(mesh, 0.5f, "frame");
    const testing::MeshReport report = testing::inspectMesh(mesh.vertices, mesh.indices, 1.0);
    // Area 12 times depth 0.5 gives 6. The shared check only compares the volume with the mesh's
    // own front area, so a filled-in hole (volume 8) would pass there and is caught here.
    EXPECT_NEAR(report.volume, 12 * 0.5, 1e-5);
    // The same frame with both contours reversed fills the same region.
    platform::TextOutline reversed;
    // Now the outer square runs clockwise and the hole counter-clockwise, so the side walls cannot
    // take their outward direction from a fixed winding.
    reversed.points = {{0, 4}, {4, 4}, {4, 0}, {0, 0}, {3, 1}, {3, 3}, {1, 3}, {1, 1}};
    reversed.contourEnds = {4, 8};
    ASSERT_TRUE(platform::platformTextBackend().tessellate(reversed, fill));
    ASSERT_TRUE(extrudeOutline(reversed, fill, 0.5f, mesh));
    expectSolid(mesh, 0.5f, "reversed frame");
}

TEST(GlyphExtrusion, CleaningDropsRepeatedAndStraightPoints) {
    platform::TextOutline outline;
    // In the first contour (1, 0) lies on the straight line from (0, 0) to (2, 0), and (2, 0)
    // occurs twice; dropping both extras leaves the four corners. The second contour is one point
    // three times over, encloses nothing, and must vanish along with its end entry.
    outline.points = {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 1}, {1, 1}};
    outline.contourEnds = {6, 9};
    cleanOutline(outline);
    ASSERT_EQ(outline.contourEnds.size(), 1u);
    EXPECT_EQ(outline.points.size(), 4u);
}

TEST(GlyphExtrusion, RefusesATessellationOfAnotherOutline) {
    platform::TextOutline outline;
    outline.points = {{0, 0}, {1, 0}, {0, 1}};
    outline.contourEnds = {3};
    platform::Tessellation fill;
    fill.points = outline.points;
    // The points agree with the outline, so the refusal rests on index 7, which lies beyond the
    // three points. The mesh must stay empty as well.
    fill.indices = {0, 1, 7};
    platform::GeneratedMesh mesh;
    EXPECT_FALSE(extrudeOutline(outline, fill, 1.0f, mesh));
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(GlyphExtrusion, LettersWithAndWithoutHolesAreClosedSolids) {
    const platform::FontDescription fonts[] = {face("Arial", platform::kWeightBold),
                                               face("Segoe UI Light", platform::kWeightNormal),
                                               face("Arial", platform::kWeightNormal)};
    const char16_t* texts[] = {u"O", u"B", u"8", u"a", u"e", u"o", u"l", u"x", u"QUORVEL", u"%&@"};
    for (const platform::FontDescription& font : fonts) {
        // A skip leaves the whole test, so fonts later in the list are not tried once one is
        // absent.
        if (!haveFont(font)) GTEST_SKIP() << "no installed font for " << font.faceName;
        for (const char16_t* text : texts) {
            platform::GeneratedMesh mesh;
            ASSERT_TRUE(buildTextMesh(platform::platformTextBackend(), font, text, 0.0f, 0.2f, mesh));
            // The weight is part of the label because Arial appears twice, bold and normal.
            std::string what = std::string(font.faceName) + " " + std::to_string(font.weight) + " '";
            for (const char16_t* c = text; *c; ++c) what += char(*c);
            // The joined string is a temporary that lives until the end of this statement, so its
            // pointer stays valid throughout the call.
            expectSolid(mesh, 0.2f, (what + "'").c_str());
        }
    }
}

TEST(GlyphExtrusion, GlyphsStandOnTheBaselineInCellHeightUnits) {
    const platform::FontDescription font = face("Arial", platform::kWeightBold);
    if (!haveFont(font)) GTEST_SKIP() << "no installed font for Arial";
    platform::GeneratedMesh mesh;
    ASSERT_TRUE(buildTextMesh(platform::platformTextBackend(), font, u"o", 0.0f, 0.2f, mesh));
    // The bounds start far outside any glyph and reversed, so the first vertex replaces them all.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const platform::GeneratedVertex& v : mesh.vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v.position[i]);
            hi[i] = std::max(hi[i], v.position[i]);
        }
    // An "o" sits on the baseline (with a small overshoot) and is about half a cell tall.
    EXPECT_NEAR(lo[1], 0.0f, 0.02f);
    EXPECT_GT(hi[1] - lo[1], 0.35f);
    EXPECT_LT(hi[1] - lo[1], 0.6f);
    // The front face lies at z = 0 and the extrusion goes backward, which puts the back face at
    // minus the depth.
    EXPECT_FLOAT_EQ(hi[2], 0.0f);
    EXPECT_FLOAT_EQ(lo[2], -0.2f);
    EXPECT_GT(lo[0], 0.0f);  // the left side bearing
}

TEST(GlyphExtrusion, SpacesAloneGiveAnEmptyMesh) {
    const platform::FontDescription font = face("Arial", platform::kWeightBold);
    if (!haveFont(font)) GTEST_SKIP() << "no installed font for Arial";
    platform::GeneratedMesh mesh;
    // Text without any outline counts as success with nothing to draw, so callers must not take a
    // true result as a promise of vertices.
    EXPECT_TRUE(buildTextMesh(platform::platformTextBackend(), font, u"   ", 0.0f, 0.2f, mesh));
    EXPECT_TRUE(mesh.vertices.empty());
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

TEST(GlyphExtrusion, EveryPrintableAsciiGlyphOfThePresentationFacesIsClosed) {
    const platform::FontDescription fonts[] = {face("Arial", platform::kWeightBold),
                                               face("Segoe UI Light", platform::kWeightNormal)};
    for (const platform::FontDescription& font : fonts) {
        if (!haveFont(font)) GTEST_SKIP() << "no installed font for " << font.faceName;
        // Codes 33 to 126 are the 94 visible ASCII characters; the space at 32 is left out because
        // it has no outline and would fail the volume check.
        for (char16_t c = 33; c < 127; ++c) {
            const char16_t text[2] = {c, 0};
            platform::GeneratedMesh mesh;
            ASSERT_TRUE(buildTextMesh(platform::platformTextBackend(), font, text, 0.0f, 0.2f, mesh));
            const testing::MeshReport report = testing::inspectMesh(mesh.vertices, mesh.indices, 1.0);
            EXPECT_EQ(report.unmatchedEdges, 0u) << font.faceName << " '" << char(c) << "'";
            EXPECT_EQ(report.inwardNormals, 0u) << font.faceName << " '" << char(c) << "'";
            EXPECT_GT(report.volume, 0.0) << font.faceName << " '" << char(c) << "'";
        }
    }
}

}  // namespace
}  // namespace vexa
