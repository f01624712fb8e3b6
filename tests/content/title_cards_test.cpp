/*
 * Checks the three title cards: their layout values, and the images built from them when the scene
 * text is compiled in. An image is 1920 x 1080 with 4 bytes a texel, colour first and alpha last,
 * and the tests read the coverage of the text from the alpha alone. Without the text library the
 * layouts are still there, but no card is built.
 */
#include "content/title_cards.h"

#include <gtest/gtest.h>

#include <cstring>

#if VEXA_HAVE_SCENE_TEXT
#include "scene/text/image.h"
#endif

namespace vexa {
namespace {

TEST(TitleCards, LayoutsFollowTheCardTable) {
    EXPECT_STREQ(titleCardLayout(1).text, "Q U O R V E L   D E S I G N");
    EXPECT_STREQ(titleCardLayout(2).text, "S A R D O V A N T I K O");
    EXPECT_STREQ(titleCardLayout(3).text, "O V K 2 0 2 1");
    EXPECT_FLOAT_EQ(titleCardLayout(1).mirrorY, 1.223f);
    EXPECT_FLOAT_EQ(titleCardLayout(2).textY, 0.26038f);
    EXPECT_FLOAT_EQ(titleCardLayout(3).textX, 0.15677f);
    // Cards are numbered 1 to 3; a number on either side gives null.
    EXPECT_EQ(buildTitleCard(0), nullptr);
    EXPECT_EQ(buildTitleCard(4), nullptr);
}

#if VEXA_HAVE_SCENE_TEXT

TEST(TitleCards, EveryTexelCarriesTheTextColourAndOnlyAlphaVaries) {
    const TitleCardImage card = buildTitleCard(2);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->width(), 1920u);
    ASSERT_EQ(card->height(), 1080u);
    ASSERT_NE(card->pixels(), nullptr);
    const std::uint8_t* texel = card->bytes();
    std::uint32_t covered = 0;
    for (std::uint32_t i = 0; i < card->texelCount(); ++i, texel += 4) {
        // The colour is checked on uncovered texels too, where alpha is 0.
        ASSERT_EQ(texel[0], 255) << i;
        ASSERT_EQ(texel[1], 190) << i;  // trunc(0.7451f x 255), 190.0005
        ASSERT_EQ(texel[2], 236) << i;  // trunc(0.92941 x 255)
        covered += texel[3] != 0;
    }
    EXPECT_GT(covered, 100u);
}

TEST(TitleCards, FirstCardTextAndReflectionStayInTheTopRows) {
    // The text is centred 13 % below the top edge; the mirrored copy starts at row -780, so
    // it covers rows 0 to 299 only.
    const TitleCardImage card = buildTitleCard(1);
    ASSERT_NE(card, nullptr);
    const std::uint8_t* bytes = card->bytes();
    std::uint32_t above = 0, below = 0;
    for (std::uint32_t y = 0; y < 1080; ++y)
        for (std::uint32_t x = 0; x < 1920; ++x) {
            // Alpha is the fourth byte: for x = 2, y = 1 it is at 4 * 1922 + 3 = 7691.
            const bool covered = bytes[4 * (y * 1920 + x) + 3] != 0;
            (y < 300 ? above : below) += covered;
        }
    EXPECT_GT(above, 100u);
    // A single covered texel from row 300 down fails the test.
    EXPECT_EQ(below, 0u);
}

#else

TEST(TitleCards, AreNotMadeWithoutTheTextLibrary) {
    EXPECT_FALSE(titleCardsAvailable());
    EXPECT_EQ(buildTitleCard(1), nullptr);
}

#endif

}  // namespace
}  // namespace vexa
