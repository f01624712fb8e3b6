#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "shaders/shader_texts.h"

namespace {

using vexa::shaders::blurProgramText;

TEST(ShaderTexts, EveryTextIsStoredWithItsLengthAndNoTerminatingZero) {
    using Accessor = std::string_view (*)();
    const Accessor all[] = {
        vexa::shaders::pbrProgramText,    vexa::shaders::skyProgramText,  vexa::shaders::shadowProgramText,
        vexa::shaders::brdfLutProgramText, vexa::shaders::ssaoProgramText, vexa::shaders::fxaaProgramText,
        vexa::shaders::dofProgramText,    vexa::shaders::blurProgramText, vexa::shaders::tintProgramText,
        vexa::shaders::outputProgramText, vexa::shaders::overlayProgramText,
    };
    for (Accessor text : all) {
        std::string_view t = text();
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
