// The installed font backend: faces resolve to their documented stand-ins, and a rendered
// line is anti-aliased, GDI-sized and where it was asked to be.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text_backend.h"
#include "scene/text/text_image.h"

namespace vexa {
namespace {

// Drives the platform text backend directly for face lookup and measuring, and through TextImage
// for the pixels of a drawn line. The helper turns a refused lookup into an empty string, so an
// empty answer for a common face doubles as the probe for a build without fonts, where the tests
// skip instead of failing. Installed fonts differ between machines, so the lookup test accepts
// several names, and the pixel checks compare sums and extents within tolerances instead of exact
// images.
std::string resolved(const char* face, std::int32_t weight = platform::kWeightNormal) {
    platform::FontDescription font;
    font.weight = weight;
    platform::setFaceName(font, face);
    char name[64] = {};
    if (!platform::platformTextBackend().resolvedFaceName(font, name, sizeof name)) return {};
    return name;
}

TEST(FontBackend, WindowsFacesResolveToTheirStandIns) {
    if (resolved("Arial").empty()) GTEST_SKIP() << "no font backend in this build";
    struct Case {
        const char* face;
        const char* candidates[3];
    };
    const Case cases[] = {
        {"Arial", {"Arial", "Liberation Sans", "Arimo"}},
        {"Segoe UI Light", {"Segoe UI Light", "Open Sans Light", "Noto Sans Light"}},
        {"Segoe UI", {"Segoe UI", "Open Sans", "Noto Sans"}},
    };
    for (const Case& c : cases) {
        // The first stand-in resolves to itself exactly when it is installed.
        const bool standInInstalled = resolved(c.candidates[1]) == c.candidates[1];
        const std::string name = resolved(c.face);
        bool preferred = false;
        for (const char* candidate : c.candidates) preferred |= name == candidate;
        if (standInInstalled)
            EXPECT_TRUE(preferred) << c.face << " resolves to \"" << name << "\"";
        else if (!preferred)
            GTEST_SKIP() << c.face << " resolves to \"" << name << "\": install fonts-liberation "
                         << "and fonts-open-sans for its stand-in";
    }
}

TEST(FontBackend, UnknownFacesStillGetAFont) {
    if (resolved("Arial").empty()) GTEST_SKIP() << "no font backend in this build";
    EXPECT_FALSE(resolved("No Such Face 12345").empty());
    EXPECT_FALSE(resolved("").empty());
}

TEST(FontBackend, MeasuredCellHeightIsThePositiveFontHeight) {
    platform::FontDescription font;
    font.height = 57;
    platform::setFaceName(font, "Segoe UI Light");
    platform::TextExtent extent;
    if (!platform::platformTextBackend().measureText(font, u"Q U O R V E L", extent)) GTEST_SKIP() << "no font backend";
    EXPECT_EQ(extent.height, 57);
    EXPECT_GT(extent.width, 150);
    platform::TextExtent empty;
    // An empty line must still be measured successfully, with zero width, and not be reported as a
    // failure.
    ASSERT_TRUE(platform::platformTextBackend().measureText(font, u"", empty));
    EXPECT_EQ(empty.width, 0);
}

TEST(FontBackend, RenderedTitleTextIsAntiAliasedAndCentredOnItsPosition) {
    if (resolved("Segoe UI Light").empty()) GTEST_SKIP() << "no font backend in this build";
    TextImage image(1920, 1080);
    image.setFontName("Segoe UI Light");
    image.setText(u"S A R D O V A N T I K O");
    image.setHeightScale(0.03f);
    // The vertical position counts upward from the bottom edge: 0.26038 becomes 1 - 0.26038 =
    // 0.73962 of the height when counted from the top, as the rows below are.
    image.setPosition(0.79152f, 0.26038f);
    image.renderText();
    std::uint32_t covered = 0, partial = 0;
    double sumX = 0.0, sumY = 0.0;
    std::int32_t top = 1080, bottom = -1;
    for (std::uint32_t y = 0; y < 1080; ++y)
        for (std::uint32_t x = 0; x < 1920; ++x) {
            // Texels are four bytes in row-major order with alpha last, hence the offset of 3.
            const std::uint8_t alpha = image.bytes()[4 * (y * 1920 + x) + 3];
            if (alpha == 0) continue;
            ++covered;
            partial += alpha < 255;
            sumX += x;
            sumY += y;
            top = std::min<std::int32_t>(top, y);
            bottom = std::max<std::int32_t>(bottom, y);
        }
    // This has to stop the test, since the averages below divide by the count.
    ASSERT_GT(covered, 1000u);
    EXPECT_GT(partial, covered / 10);  // soft edges, not a hard mask
    // Capitals fill the cell's upper part: their middle lies a little above the cell centre
    // (row 0.73962 * 1080 = 798.8), the whole line within the 57-pixel cell.
    EXPECT_NEAR(sumX / covered, 0.79152 * 1920, 40.0);
    EXPECT_NEAR(sumY / covered, 798.8, 12.0);
    // Half of 57 is 28.5, rounded up to 29, so the inked rows must lie within 769 to 827.
    EXPECT_GE(top, 798 - 29);
    EXPECT_LE(bottom, 798 + 29);
}

}  // namespace
}  // namespace vexa
