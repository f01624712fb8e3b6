#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/distortion.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;

struct Case {
    int type;
    std::vector<std::uint8_t> row;
    float input;
    float expected;
    float scale = 1.0f;
};

testing::DeviceMaker makerFor(int type) {
    switch (type) {
    case 2: return makeClipper;
    case 6: return makeCompressor;
    default: return makeWavefolder;
    }
}

float shape(const Case& c) {
    DeviceHarness h(makerFor(c.type), c.type, {c.row});
    h.tick();
    std::vector<float> buffer = {c.input, -c.input};
    EXPECT_EQ(h.render(buffer, 1 << 30, c.scale), 1);
    EXPECT_EQ(buffer[1], -buffer[0]) << "both channels alike";
    return buffer[0];
}

TEST(Distortion, SampleShapes) {
    // Bytes reach 254 at most (255 keeps the previous value): full level is 254 / 255.
    constexpr float kFull = 254.0f / 255.0f;
    const Case cases[] = {
        // clipper: level 0 is silence; drive 0 only clips
        {2, {0, 0}, 0.7f, 0.0f},
        {2, {200, 0}, -0.3f, 0.0f},
        {2, {0, 254}, 0.3f, 0.3f},
        {2, {0, 254}, 1.5f, kFull},
        {2, {0, 254}, -2.0f, -kFull},
        {2, {254, 254}, 0.05f, 0.05f * 10.960784f},  // drive 254 is x10.96
        {2, {0, 254}, 3.0f, 2.0f * kFull, 2.0f},     // scale 2: clipped at +-L x scale
        // compressor: ratio 1 applies only the gain; below the threshold only the gain
        {6, {0, 1, 254}, 0.9f, 0.9f * 19.921569f},
        {6, {128, 7, 254}, 0.1f, 0.1f * 19.921569f},
        {6, {0, 4, 254}, -0.5f, -0.125f * 19.921569f},  // sign kept
        {6, {51, 2, 254}, 0.6f, 0.4f * 19.921569f},     // 0.2 + 0.4 / 2
        {6, {51, 2, 254}, 0.0f, 0.0f},
        {6, {0, 0, 254}, 0.9f, 0.9f * 19.921569f},  // ratio 0 is taken as ratio 1
        // wavefolder: |x| <= T unchanged, beyond it a triangle fold of period 2T
        {15, {0, 51, 254}, 0.15f, 0.15f},
        {15, {0, 51, 254}, -0.2f, -0.2f},
        {15, {0, 51, 254}, 0.3f, 0.1007828f},
        {15, {0, 51, 254}, 0.5f, 0.0976517f},
        {15, {0, 51, 254}, 0.7f, 0.1023453f},
        {15, {0, 51, 254}, -0.3f, -0.1007828f},
        {15, {0, 51, 0}, 0.9f, 0.2f},             // fold 0 pins everything beyond T at T
        {15, {254, 254, 254}, 0.5f, 0.3015272f},  // drive 254 is x100.6
        {15, {0, 0, 254}, 0.5f, 0.0f},            // threshold 0 folds every sample to 0
        {15, {0, 0, 128}, -0.1f, 0.0f},
        {15, {0, 0, 128}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " input " << c.input);
        EXPECT_NEAR(shape(c), c.expected, 2e-5f);
    }
}

TEST(Distortion, UndefinedSettingsStayFinite) {
    const std::vector<std::vector<std::uint8_t>> rows[] = {
        {{0, 0, 0}},
        {{0, 0, 254}},
        {{254, 0, 254}},
        {{0, 254, 254}},
    };
    for (int type : {6, 15}) {
        for (const auto& row : rows) {
            DeviceHarness h(makerFor(type), type, row);
            h.tick();
            auto buffer = testing::stereo(
                2000, [](int i) { return (i - 1000) * 0.01f; }, [](int i) { return std::sin(i * 0.1f) * 30.0f; });
            h.render(buffer);
            EXPECT_TRUE(testing::finiteSamples(buffer)) << "type " << type << " " << int(row[0][0]);
        }
    }
}

TEST(Distortion, CompressorKeepsEverySign) {
    DeviceHarness h(makeCompressor, 6, {{30, 9, 40}});
    h.tick();
    auto buffer = testing::stereo(
        500, [](int i) { return std::sin(i * 0.05f) * 2.0f; }, [](int i) { return -std::sin(i * 0.07f); });
    const auto in = buffer;
    h.render(buffer);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == 0.0f) continue;
        ASSERT_EQ(std::signbit(in[i]), std::signbit(buffer[i])) << i;
    }
}

}  // namespace
}  // namespace vexa::synth
