// Placement, colour and coverage rules of the text image, with a backend that draws a
// known block so the arithmetic is visible.
#include <gtest/gtest.h>

#include "platform/text/text_backend.h"
#include "scene/text/text_image.h"

namespace vexa {
namespace {

// Measures every text as 100 x 40 and fills that box with coverage 200 (128 in its first
// column), remembering what it was asked.
class BoxBackend : public platform::TextBackend {
public:
    // An empty string measures 0 wide but still 40 high.
    bool measureText(const platform::FontDescription& font, const char16_t* text,
                     platform::TextExtent& extent) override {
        requestedHeight = font.height;
        extent.width = text[0] ? 100 : 0;
        extent.height = 40;
        return true;
    }
    bool drawText(const platform::FontDescription&, const char16_t* text, std::int32_t x, std::int32_t y,
                  platform::CoverageBitmap& target) override {
        drawnX = x;
        drawnY = y;
        if (!text[0]) return true;
        // The block is clipped to the target, since an origin may be negative (-50 or -6 in the
        // cases below) and the box may be taller than the image.
        for (std::int32_t row = y; row < y + 40; ++row)
            for (std::int32_t column = x; column < x + 100; ++column)
                if (row >= 0 && column >= 0 && row < std::int32_t(target.height) && column < std::int32_t(target.width))
                    target.bytes[row * target.width + column] = column == x ? 128 : 200;
        return true;
    }
    std::int32_t requestedHeight = -1;
    std::int32_t drawnX = -1, drawnY = -1;
};

class TextImageTest : public ::testing::Test {
protected:
    BoxBackend backend;
};

TEST_F(TextImageTest, FontHeightIsTheTruncatedFractionOfTheWidth) {
    // 0.03 * 1920 = 57.6 is cut to 57; rounding would give 58.
    EXPECT_EQ(TextImage::fontHeight(0.03f, 1920), 57);
    // The image is 8 high against a box of 40, so the backend has to clip. The font height depends
    // on the width alone.
    TextImage image(1920, 8);
    image.setTextBackend(backend);
    image.setText(u"A");
    image.setHeightScale(0.03f);
    image.renderText();
    EXPECT_EQ(backend.requestedHeight, 57);
}

TEST_F(TextImageTest, PositionCountsYFromTheBottom) {
    struct Case {
        float x, y;
        std::int32_t left, top;
    };
    // x = trunc(px * W - cx / 2), y = trunc((1 - py) * H - cy / 2) with cx 100, cy 40.
    const Case cases[] = {{0.5f, 0.5f, 110, 30},
                          {0.5f, 0.75f, 110, 5},
                          {0.79152f, 0.86779f, 203, -6},
                          {0.0f, 0.0f, -50, 80}};
    // The third case shows the cut toward zero: (1 - 0.86779) * 100 - 20 = -6.78 gives -6, where a
    // floor would give -7. The last centres the text on the bottom left corner, so its left edge
    // is at 0 - 50.
    for (const Case& c : cases) {
        std::int32_t x = 0, y = 0;
        TextImage::textOrigin(c.x, c.y, 320, 100, 100, 40, x, y);
        EXPECT_EQ(x, c.left) << c.x << ", " << c.y;
        EXPECT_EQ(y, c.top) << c.x << ", " << c.y;
    }
}

TEST_F(TextImageTest, EveryTexelCarriesTheColourAndCoverageBecomesAlpha) {
    // No position is set, so the origin 110, 30 expected below also fixes the default at 0.5, 0.5.
    // The block then covers columns 110 to 209 and rows 30 to 69.
    TextImage image(320, 100);
    image.setTextBackend(backend);
    image.setText(u"text");
    image.setColour(1.0f, 0.7451f, 0.92941f, 0.5f);
    image.renderText();
    EXPECT_EQ(backend.drawnX, 110);
    EXPECT_EQ(backend.drawnY, 30);
    const std::uint8_t* texels = image.bytes();
    auto texel = [&](int x, int y) { return texels + 4 * (y * 320 + x); };
    // (150, 50) lies inside the block and the two corners outside: the colour must be there even
    // where nothing was drawn.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{150, 50}, std::pair{319, 99}}) {
        // 0.92941 * 255 = 236.9996: truncated, not rounded.
        EXPECT_EQ(texel(x, y)[0], 255);
        EXPECT_EQ(texel(x, y)[1], 190);
        EXPECT_EQ(texel(x, y)[2], 236);
    }
    EXPECT_EQ(texel(150, 50)[3], 100);  // 0.5 * 200
    EXPECT_EQ(texel(110, 30)[3], 64);   // 0.5 * 128
    // The texels just left of the block, just above it and just past its right edge.
    EXPECT_EQ(texel(109, 30)[3], 0);
    EXPECT_EQ(texel(110, 29)[3], 0);
    EXPECT_EQ(texel(210, 50)[3], 0);
}

TEST_F(TextImageTest, EmptyTextIsTheColourAtAlphaZero) {
    // setText is not called, so this covers the initial text. 0.5 * 255 = 127.5 and 0.25 * 255 =
    // 63.75 are cut to 127 and 63, and alpha is 0 although the colour's own alpha is 1.
    TextImage image(16, 8);
    image.setTextBackend(backend);
    image.setColour(0.5f, 0.25f, 1.0f, 1.0f);
    image.renderText();
    for (std::uint32_t k = 0; k < image.texelCount(); ++k) {
        const std::uint8_t* t = image.bytes() + 4 * k;
        ASSERT_EQ(t[0], 127);
        ASSERT_EQ(t[1], 63);
        ASSERT_EQ(t[2], 255);
        ASSERT_EQ(t[3], 0);
    }
}

TEST(TextImage, LongTextAndFaceNamesAreCut) {
    TextImage image(4, 4);
    std::u16string longText(300, u'x');
    image.setText(longText.c_str());
    EXPECT_EQ(std::u16string(image.text()).size(), 255u);
    image.setFontName("A face name that is far longer than thirty-one characters");
    EXPECT_EQ(std::string(image.font().faceName).size(), 31u);
    EXPECT_EQ(image.font().quality, platform::kQualityClearType);
}

}  // namespace
}  // namespace vexa
