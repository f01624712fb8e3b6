// Handle values of the backends' object pools: a freed handle never reaches the object that
// takes its slot next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/handle_pool.h"

namespace vexa::platform {
namespace {

TEST(HandlePool, AStaleHandleFindsNothingAfterItsSlotIsReused) {
    HandlePool<std::string> pool;
    const std::uint32_t first = pool.add("first");
    const std::uint32_t second = pool.add("second");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    pool.remove(first);
    EXPECT_EQ(pool.get(first), nullptr);

    const std::uint32_t third = pool.add("third");  // takes the freed slot
    EXPECT_NE(third, first);
    EXPECT_EQ(pool.get(first), nullptr);
    ASSERT_NE(pool.get(third), nullptr);
    EXPECT_EQ(*pool.get(third), "third");
    pool.remove(first);  // a stale remove leaves the new object alone
    ASSERT_NE(pool.get(third), nullptr);
    EXPECT_EQ(*pool.get(second), "second");

    std::vector<std::string> live;
    pool.forEach([&](std::string& item) { live.push_back(item); });
    EXPECT_EQ(live, (std::vector<std::string>{"third", "second"}));
}

TEST(HandlePool, ValuesItNeverGaveFindNothing) {
    HandlePool<int> pool;
    const std::uint32_t value = pool.add(7);
    const std::uint32_t generationStep = 1u << HandlePool<int>::kIndexBits;
    for (std::uint32_t bogus : {0u, value + 1, value + generationStep, 0xFFFFFFFFu}) {
        EXPECT_EQ(pool.get(bogus), nullptr) << bogus;
        pool.remove(bogus);
    }
    ASSERT_NE(pool.get(value), nullptr);
    EXPECT_EQ(*pool.get(value), 7);
}

}  // namespace
}  // namespace vexa::platform
