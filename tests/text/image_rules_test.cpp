// The integer rules of the placed copy and the blend, on images built by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "scene/text/blend_image.h"
#include "scene/text/placed_image.h"

namespace vexa {
namespace {

// Every texel names its own place: red/green the column, blue/alpha the row (plus one, so
// that no texel of the source is 0).
std::uint32_t tag(std::uint32_t column, std::uint32_t row) {
    // Each coordinate gets 16 bits, so texels stay distinct for images up to 65535 on a side.
    // Column 63 of row 299 gives 64 in the low half and 300 in the high half.
    return ((column + 1) & 0xFFFF) | (((row + 1) & 0xFFFF) << 16);
}

class TaggedImage : public Image {
public:
    TaggedImage(std::uint32_t width, std::uint32_t height) : Image(width, height) {
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) pixels()[y * width + x] = tag(x, y);
    }
};

class SolidImage : public Image {
public:
    SolidImage(std::uint32_t width, std::uint32_t height, const std::uint8_t rgba[4]) : Image(width, height) {
        // Copying bytes keeps the channel order of the array whatever the byte order of the
        // machine.
        for (std::uint32_t k = 0; k < texelCount(); ++k) std::memcpy(bytes() + 4 * k, rgba, 4);
    }
};

TEST(PlacedImage, MirroredCopyOfTheFirstCardStartsAtRowMinus780) {
    TaggedImage source(1920, 1080);
    PlacedImage placed(1920, 1080);
    placed.setSource(&source);
    // The offset is (0.5 - 1.223) * 1080 = -780.84, cut toward zero to -780. A position of 0.5
    // centres the copy, which is why the column offset is 0.
    placed.setPosition(0.5f, 1.223f);
    placed.setMirrored(true);
    std::int32_t x0 = 0, y0 = 0;
    placed.origin(x0, y0);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, -780);

    placed.compose();
    const std::uint32_t* p = placed.pixels();
    // Only 1080 - 780 = 300 rows remain in view. Output row y falls on row y + 780 of the mirrored
    // copy, which is source row 1079 - (y + 780) = 299 - y.
    for (std::uint32_t y = 0; y < 300; ++y)
        for (std::uint32_t x : {0u, 63u, 960u, 1919u})
            ASSERT_EQ(p[y * 1920 + x], tag(x, 299 - y)) << "row " << y << " column " << x;
    for (std::uint32_t y = 300; y < 1080; ++y)
        for (std::uint32_t x = 0; x < 1920; x += 7) ASSERT_EQ(p[y * 1920 + x], 0u) << "row " << y;
}

TEST(PlacedImage, CopyOfEqualSizeIsAnExactShift) {
    // Rows 798 and columns 63 are where a floating-point quotient lands one short.
    TaggedImage source(1920, 1080);
    PlacedImage placed(1920, 1080);
    placed.setSource(&source);
    placed.setPosition(0.5f, 0.5f);
    placed.compose();
    for (std::uint32_t y : {0u, 7u, 798u, 1079u})
        for (std::uint32_t x : {0u, 63u, 125u, 1023u, 1919u})
            EXPECT_EQ(placed.pixels()[y * 1920 + x], tag(x, y)) << x << "," << y;
}

TEST(PlacedImage, ShiftedCopyClipsAtEveryEdge) {
    TaggedImage source(8, 4);
    struct Case {
        float x, y;
        std::int32_t x0, y0;
    };
    // Larger x moves the copy right, (0.75 - 0.5) * 8 = 2 columns, while larger y moves it up,
    // (0.5 - 0.75) * 4 = -1 row. Together the four cases push it over each edge once.
    const Case cases[] = {{0.75f, 0.5f, 2, 0}, {0.25f, 0.5f, -2, 0}, {0.5f, 0.25f, 0, 1}, {0.5f, 0.75f, 0, -1}};
    for (const Case& c : cases) {
        PlacedImage placed(8, 4);
        placed.setSource(&source);
        placed.setPosition(c.x, c.y);
        placed.compose();
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 8; ++x) {
                // Going back to source coordinates needs signed arithmetic, because texels left of
                // or above the copy give negative values. With x0 = 2, column 1 maps to -1 and
                // must be 0, while column 2 shows source column 0.
                const std::int32_t u = x - c.x0, v = y - c.y0;
                const bool inside = u >= 0 && u < 8 && v >= 0 && v < 4;
                EXPECT_EQ(placed.pixels()[y * 8 + x], inside ? tag(u, v) : 0u)
                    << "case (" << c.x << ", " << c.y << ") at " << x << "," << y;
            }
    }
}

TEST(PlacedImage, WithoutSourceStaysEmpty) {
    PlacedImage placed(4, 4);
    placed.compose();
    for (std::uint32_t k = 0; k < placed.texelCount(); ++k) EXPECT_EQ(placed.pixels()[k], 0u);
}

TEST(BlendImage, TexelRule) {
    struct Case {
        std::uint8_t overlay[4], base[4];
        float opacity;
        std::uint8_t result[4];
    };
    // The expected colours follow base + ((overlay - base) * alpha >> 8), with alpha = overlay
    // alpha * opacity byte >> 8. For 10 over 200 at alpha 254, -190 * 254 >> 8 is -189, which
    // gives 11. The resulting alpha is the larger of that weight and the base's alpha, so it is
    // not blended like the colours.
    const Case cases[] = {
        // An opaque overlay at full opacity weighs 254/256: not quite a replacement.
        {{255, 255, 255, 255}, {0, 0, 0, 0}, 1.0f, {253, 253, 253, 254}},
        {{10, 20, 30, 255}, {200, 100, 0, 255}, 1.0f, {11, 20, 29, 255}},
        // A transparent overlay leaves the base as it is.
        {{255, 0, 0, 0}, {1, 2, 3, 4}, 1.0f, {1, 2, 3, 4}},
        // Negative differences shift arithmetically (rounding toward minus infinity).
        {{0, 0, 0, 255}, {255, 1, 0, 9}, 1.0f, {1, 0, 0, 254}},
        // Half opacity: a = 127, alpha = 255 * 127 >> 8 = 126.
        {{255, 255, 255, 255}, {0, 0, 0, 200}, 0.5f, {125, 125, 125, 200}},
        {{255, 255, 255, 255}, {0, 0, 0, 0}, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::uint8_t out[4] = {};
        BlendImage::blendTexel(c.overlay, c.base, BlendImage::opacityByte(c.opacity), out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.result[i])
                << "channel " << i << " of overlay alpha " << int(c.overlay[3]) << ", opacity " << c.opacity;
    }
}

TEST(BlendImage, OpacityByteTruncatesAndClamps) {
    EXPECT_EQ(BlendImage::opacityByte(1.0f), 255);
    // 0.5 * 255 is 127.5, and the fraction is dropped instead of rounded up to 128.
    EXPECT_EQ(BlendImage::opacityByte(0.5f), 127);
    EXPECT_EQ(BlendImage::opacityByte(2.0f), 255);
    EXPECT_EQ(BlendImage::opacityByte(-1.0f), 0);
}

TEST(BlendImage, ComposesEveryTexelAndRefusesOtherSizes) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    const std::uint8_t clear[4] = {9, 9, 9, 0};
    // The small image has six texels like the others, only arranged 2 by 3, so comparing texel
    // counts would not reveal the mismatch.
    SolidImage overlay(3, 2, white), base(3, 2, clear), small(2, 3, white);
    BlendImage blend(3, 2);
    blend.setOverlay(&overlay);
    blend.setBase(&base);
    blend.compose();
    for (std::uint32_t k = 0; k < blend.texelCount(); ++k) EXPECT_EQ(blend.bytes()[4 * k + 3], 254);

    blend.setOverlay(&small);
    // The blend still holds the earlier result at this point, so a refused composition has to
    // clear the texels and not merely leave them alone.
    blend.compose();
    for (std::uint32_t k = 0; k < blend.texelCount(); ++k) EXPECT_EQ(blend.pixels()[k], 0u);
}

}  // namespace
}  // namespace vexa
