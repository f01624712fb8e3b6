/*
 * Checks the null stream buffer against a hand-set clock: elapsed ticks become a byte cursor that
 * wraps, and a lock past the end is split in two.
 */
#include <gtest/gtest.h>

#include "platform/audio/null_stream_buffer.h"

namespace vexa::platform {
namespace {

// At 44100 ticks per second one tick is one frame, so 1000 ticks put the cursor at byte 4000.
class ManualTime : public TimeSource {
public:
    std::int64_t counter() override { return now; }
    std::int64_t frequency() override { return 44100; }
    std::int64_t now = 0;
};

TEST(NullStreamBuffer, PlayCursorFollowsTimeAndWraps) {
    ManualTime time;
    NullStreamBuffer buffer(time);
    EXPECT_EQ(buffer.playCursor(), 0u);
    ASSERT_TRUE(buffer.play());
    time.now = 1000;
    EXPECT_EQ(buffer.playCursor(), 4000u);
    time.now = kStreamFrames + 10;
    EXPECT_EQ(buffer.playCursor(), 40u);
}

TEST(NullStreamBuffer, LockWrapsAtTheEnd) {
    ManualTime time;
    NullStreamBuffer buffer(time);
    LockedRegion r;
    ASSERT_TRUE(buffer.lock(kStreamBytes - 8, 20, r));
    EXPECT_EQ(r.firstBytes, 8u);
    EXPECT_EQ(r.secondBytes, 12u);
    // An offset equal to the buffer's size is already outside it.
    EXPECT_FALSE(buffer.lock(kStreamBytes, 4, r));
    EXPECT_FALSE(buffer.lock(0, kStreamBytes + 4, r));
}

}  // namespace
}  // namespace vexa::platform
