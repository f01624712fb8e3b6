/*
 * Checks how a window size becomes the 16:9 size that is rendered, and how the blur targets are
 * derived from that result. The expected numbers pin down the rounding, which is always downwards.
 */
#include <gtest/gtest.h>

#include "content/startup_build.h"

namespace vexa::test {
namespace {

TEST(RenderSize, IsTheCentred16To9AreaInSinglePrecision) {
    struct Case {
        std::int32_t width, height;
        std::uint32_t renderWidth, renderHeight;
    };
    // 1366 x 768 is limited by its height: 768 x 16 / 9 = 1365.33, cut to 1365. For 1 x 1 the
    // height 0.5625 becomes 0, and a zero or negative side gives 0 x 0.
    const Case cases[] = {
        {1920, 1080, 1920, 1080},
        {3840, 2160, 3840, 2160},
        {1920, 1200, 1920, 1080},  // in double precision 1920 / (16/9) truncates to 1079
        {2560, 1080, 1920, 1080},
        {1366, 768, 1365, 768},
        {1024, 768, 1024, 576},
        {1680, 1050, 1680, 945},
        {1280, 1024, 1280, 720},
        {320, 240, 320, 180},
        {1, 1, 1, 0},
        {0, 1080, 0, 0},
        {1920, 0, 0, 0},
        {-1920, 1080, 0, 0},
    };
    for (const Case& c : cases) {
        const RenderSize size = renderSizeFor(c.width, c.height);
        EXPECT_EQ(size.width, c.renderWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.renderHeight) << c.width << " x " << c.height;
    }
}

TEST(RenderSize, BlurTargetsHalveOncePerLevel) {
    const RenderSize odd = renderSizeFor(1366, 768);
    // Halving starts from the render width 1365, not the window's 1366: 682, 341, 170.
    const std::uint32_t expected[3][2] = {{682, 384}, {341, 192}, {170, 96}};
    for (std::uint32_t level = 1; level <= 3; ++level) {
        EXPECT_EQ(blurTargetSize(odd, level).width, expected[level - 1][0]);
        EXPECT_EQ(blurTargetSize(odd, level).height, expected[level - 1][1]);
    }
    const RenderSize fourThree = renderSizeFor(1024, 768);
    EXPECT_EQ(blurTargetSize(fourThree, 3).width, 128u);
    EXPECT_EQ(blurTargetSize(fourThree, 3).height, 72u);
}

}  // namespace
}  // namespace vexa::test
