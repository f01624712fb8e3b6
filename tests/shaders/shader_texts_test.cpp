#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "shaders/programs.h"

namespace {

TEST(ShaderTexts, EveryTextIsStoredWithItsLengthAndNoTerminatingZero) {
    for (const vexa::shaders::ProgramRow& row : vexa::shaders::programs()) {
        SCOPED_TRACE(row.name);
        std::string_view t = row.text();
        ASSERT_GT(t.size(), 10u);
        EXPECT_EQ(t.find('\0'), std::string_view::npos);
        // The four bytes right after the text are its length, little-endian.
        unsigned char tail[4];
        std::memcpy(tail, t.data() + t.size(), 4);
        std::uint32_t length = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<std::uint32_t>(tail[3]) << 24;
        EXPECT_EQ(length, t.size());
    }
}

}  // namespace

namespace {

// The text from `begin` up to and including the first "\n}" after it.
std::string_view block(std::string_view text, std::string_view begin) {
    std::size_t from = text.find(begin);
    if (from == std::string_view::npos) return {};
    std::size_t to = text.find("\n}", from);
    return to == std::string_view::npos ? std::string_view{} : text.substr(from, to + 2 - from);
}

TEST(ShaderTexts, SharedPiecesAgreeBetweenPrograms) {
    using namespace vexa::shaders;
    // The procedural environment is written out in both programs that light with it.
    std::string_view environment = block(text(Program::Sky), "float3 SampleIBL(");
    ASSERT_FALSE(environment.empty());
    EXPECT_EQ(block(text(Program::Pbr), "float3 SampleIBL("), environment);
    EXPECT_EQ(block(text(Program::Pbr), "float2 rotatePair("), block(text(Program::Sky), "float2 rotatePair("));
    // One Poisson disc for occlusion and depth of field; the blur's differs in its first entry only.
    std::string_view disc = block(text(Program::Ssao), "static const float2 poisson[32]");
    ASSERT_FALSE(disc.empty());
    EXPECT_EQ(block(text(Program::Dof), "static const float2 poisson[32]"), disc);
    std::string blurDisc(block(text(Program::Blur), "static const float2 poisson[32]"));
    std::size_t first = blurDisc.find("float2(0.00765049, -0.00298278)");
    ASSERT_NE(first, std::string::npos);
    blurDisc.replace(first, std::string_view("float2(0.00765049, -0.00298278)").size(), "float2(0.765049, -0.298278)");
    EXPECT_EQ(blurDisc, disc);
}

}  // namespace
