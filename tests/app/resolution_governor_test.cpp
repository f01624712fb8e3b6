#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/resolution_governor.h"

namespace vexa::test {
namespace {

constexpr double display = 1000.0 / 60;

// Feeds frames of `ms` for `seconds`; returns the changes as (ms since the first frame fed
// here, new step).
std::vector<std::pair<double, int>> run(ResolutionGovernor& g, double ms, double seconds) {
    std::vector<std::pair<double, int>> changes;
    for (double t = ms; t <= seconds * 1000; t += ms)
        if (g.frameDone(ms)) changes.emplace_back(t, g.step());
    return changes;
}

// Feeds frames of `ms` until the step changes; returns the time that took (or -1).
double untilChange(ResolutionGovernor& g, double ms, double seconds) {
    for (double t = ms; t <= seconds * 1000; t += ms)
        if (g.frameDone(ms)) return t;
    return -1;
}

TEST(ResolutionGovernor, SlowFramesStepDownAWindowAtATimeAndFastOnesComeBackAfterAWait) {
    ResolutionGovernor steady(display, false);
    EXPECT_TRUE(run(steady, 16.0, 3).empty()) << "frames that keep up stay at full size";
    EXPECT_TRUE(run(steady, 17.2, 3).empty()) << "nor does jitter just over the display's frame time move it";
    ResolutionGovernor g(display, false);
    // Down the ladder: the picture keeps its size (its edges stay sharp) while ambient
    // occlusion loses samples; only then does the size fall.
    struct Expected {
        float scale;
        bool fewerOcclusion;
    };
    const Expected ladder[] = {{1.0f, true}, {0.75f, true}, {0.5f, true}};
    for (std::size_t i = 0; i < std::size(ladder); ++i) {
        const double took = untilChange(g, 80.0, 2);
        EXPECT_GE(took, 500.0) << "one step per window";
        ASSERT_EQ(g.step(), static_cast<int>(i) + 1);
        EXPECT_EQ(g.scale(), ladder[i].scale) << i;
        EXPECT_EQ(g.postQuality().fewerOcclusionSamples, ladder[i].fewerOcclusion) << i;
    }
    EXPECT_EQ(g.step(), 3);
    EXPECT_EQ(g.scale(), 0.5f);
    // Fade-colour frames: even at full size they would keep up with room.
    const auto up = run(g, 4.0, 20);
    ASSERT_EQ(up.size(), 3u);
    EXPECT_GE(up[0].first, 1990.0) << "up waits two seconds after going down";
    EXPECT_EQ(up[2].second, 0);
    // Frames that would not fit the budget at the larger area keep the step.
    run(g, 40.0, 4);
    ASSERT_EQ(g.step(), 3);
    EXPECT_TRUE(run(g, 12.0, 10).empty()) << "12 ms x 0.57 / 0.33 would not keep up";
    EXPECT_TRUE(run(g, 80.0, 3).empty()) << "the last step is the floor";
}

TEST(ResolutionGovernor, FramesPacedByTheDisplayAreTriedOneStepUpLessOftenEachTimeTheTryFails) {
    ResolutionGovernor g(display, false);
    run(g, 40.0, 3.0);
    ASSERT_EQ(g.step(), 3);
    // Paced to the refresh, nothing predicts the step above: a try after four seconds.
    EXPECT_GE(untilChange(g, display, 6), 4000.0);
    EXPECT_EQ(g.step(), 2);
    EXPECT_GT(untilChange(g, 30.0, 2), 0) << "the try fails: back down";
    EXPECT_GE(untilChange(g, display, 12), 8000.0) << "the next try waits eight seconds";
    EXPECT_EQ(g.step(), 2);
    // That try holds: the wait is four seconds again, for the step above.
    const double next = untilChange(g, display, 6);
    EXPECT_GE(next, 4000.0);
    EXPECT_LT(next, 5500.0);
    EXPECT_EQ(g.step(), 1);
}

TEST(ResolutionGovernor, FixedResolutionNeverMoves) {
    ResolutionGovernor g(display, true);
    EXPECT_TRUE(run(g, 200.0, 10).empty());
    EXPECT_EQ(g.step(), 0);
}

}  // namespace
}  // namespace vexa::test
