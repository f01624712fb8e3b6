/*
 * Checks the small runtime helpers against fixed expected values: rounding and power, the random
 * sequence, zero-filled allocation, the initialiser table and text formatting. The random
 * functions share one global state, so the test calls setRandomSeed before each sequence it
 * predicts or repeats. Rounding and formatting run through case tables; elsewhere one helper's
 * result may feed another, as arrayBytes feeds allocate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/format.h"
#include "runtime/math.h"
#include "runtime/memory.h"
#include "runtime/random.h"

namespace vexa {
namespace {

TEST(RuntimeMath, FloorAndRoundUp) {
    struct Case {
        double x;
        double floor;
        double up;
    };
    // roundUp forgives a small excess: 7.004 stays at 7, while 7.005 goes to 8.
    const Case cases[] = {
        {0.0, 0.0, 0.0},    {1.0, 1.0, 1.0},   {1.5, 1.0, 2.0},   {-1.5, -2.0, -1.0}, {2.999, 2.0, 3.0},
        {-0.25, -1.0, 0.0}, {7.004, 7.0, 7.0}, {7.005, 7.0, 8.0}, {1e9, 1e9, 1e9},    {-3.0, -3.0, -3.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floorValue(c.x), c.floor) << c.x;
        EXPECT_EQ(roundUp(c.x), c.up) << c.x;
    }
}

TEST(RuntimeMath, PowerRemainderTruncate) {
    // Zero to the power zero is 0 here, where std::pow gives 1.
    EXPECT_EQ(power(0.0, 0.0), 0.0);
    EXPECT_EQ(power(0.0, 3.0), 0.0);
    EXPECT_NEAR(power(2.0, 10.0), 1024.0, 1e-9);
    EXPECT_NEAR(power(1.0594631, 12.0), 2.0, 1e-6);
    EXPECT_EQ(remainder(7.5, 2.0), 1.5);
    EXPECT_EQ(remainder(-7.5, 2.0), -1.5);
    EXPECT_EQ(truncate(-2.9), -2);
    // The input is 2^32 + 0.5, so the result needs more than 32 bits.
    EXPECT_EQ(truncate(4294967296.5), 4294967296LL);
    EXPECT_EQ(absoluteValue(-5), 5);
}

TEST(RuntimeRandom, LinearCongruentialSequence) {
    setRandomSeed(1);
    // state = 1 * 214013 + 2531011 = 2745024; (2745024 >> 16) & 0x7FFF = 41.
    EXPECT_EQ(nextRandom(), 41);
    EXPECT_EQ(nextRandom(), 18467);
    EXPECT_EQ(nextRandom(), 6334);
    setRandomSeed(1);
    EXPECT_FLOAT_EQ(randomUnit(), 41.0f / 32767.0f);
    setRandomSeed(7);
    const float a = randomRange(-1.0f, 1.0f);
    setRandomSeed(7);
    EXPECT_EQ(randomRange(-1.0f, 1.0f), a);
    EXPECT_GE(a, -1.0f);
    EXPECT_LE(a, 1.0f);
}

TEST(RuntimeMemory, ZeroFilledAndSaturatedArrays) {
    auto* p = static_cast<unsigned char*>(allocate(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    deallocate(p);
    EXPECT_EQ(arrayBytes(10, 48), 480u);
    // The product is 2^32, which would wrap to 0 in 32 bits. It saturates instead, and allocate
    // answers that size with null rather than with a tiny block.
    EXPECT_EQ(arrayBytes(0x10000, 0x10000), 0xFFFFFFFFu);
    EXPECT_EQ(allocate(arrayBytes(0x10000, 0x10000)), nullptr);
    // Static, so the lambdas can count without a capture. Null entries are skipped: 1 + 10 = 11.
    static int calls = 0;
    Initialiser table[] = {nullptr, [] { ++calls; }, nullptr, [] { calls += 10; }};
    runInitialisers(table, table + 4);
    EXPECT_EQ(calls, 11);
}

TEST(RuntimeFormat, Conversions) {
    struct Case {
        std::string expected;
        std::string got;
    };
    char b[64];
    auto f = [&](auto... args) {
        // The text is copied out of b because the next call overwrites it.
        formatText(b, sizeof b, args...);
        return std::string(b);
    };
    // An unknown conversion such as %q vanishes with its percent sign, and zero padding goes after
    // the minus sign: -7 in width 4 gives -007.
    const Case cases[] = {
        {"1920 * 1080", f("%d * %d", 1920, 1080)},
        {"-42|42|ff|FF|x|%", f("%d|%u|%x|%X|%c|%%", -42, 42u, 255u, 255u, 'x')},
        {"(null)", f("%s", static_cast<const char*>(nullptr))},
        {"   7|7   |007", f("%4d|%-4d|%03d", 7, 7, 7)},
        {"-007", f("%04d", -7)},
        {"  ab|ab  ", f("%4s|%-4s", "ab", "ab")},
        {"ab", f("a%qb")},
        {"-2147483648", f("%d", -2147483647 - 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(formatText(b, sizeof b, "%d * %d", 1280, 720), 10);
    char small[4];
    EXPECT_EQ(formatText(small, sizeof small, "%d", 123456), 6);  // the count of the full text
    // Three characters and the terminator fill the 4 bytes.
    EXPECT_STREQ(small, "123");
}

}  // namespace
}  // namespace vexa
