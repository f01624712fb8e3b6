// The picture stays what it was: frames of the presentation at a dozen instants (a fade,
// every scene, every title card, the closing colour) composed on a 320 x 180 headless device
// and compared with the reference PNGs in tests/frames/reference. A frame may differ from its
// reference by at most 1 level per channel on 99.9 % of its pixels and by no more than 4
// anywhere.
//
// VEXA_FRAMES_OUT=<folder> writes the frames as rendered (same names) for inspection; to
// renew the references, point it at tests/frames/reference.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"
#include "tools/common/png_file.h"

namespace vexa {
namespace {

constexpr std::uint32_t frameWidth = 320, frameHeight = 180;
// Some scenes set their light after the nodes that read it, so a frame shows the light of
// the one before: every compared frame follows a frame this much earlier.
constexpr std::uint32_t precedingFrameMs = 40;

struct Instant {
    const char* name;
    std::uint32_t t;
};

constexpr Instant instants[] = {
    {"scene1_fade_in", 3000},    {"scene1", 10000},         {"scene2", 21000},
    {"scene2_card1", 28000},     {"scene3", 45000},         {"scene4", 58000},
    {"scene4_card2", 65000},     {"scene5", 84000},         {"scene6", 102000},
    {"scene7", 116000},          {"scene7_card3_fade", 127000}, {"closing_colour", 135000},
};

using Pixels = std::vector<std::uint8_t>;

bool readPng(const std::string& path, Pixels& pixels, std::uint32_t& width, std::uint32_t& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

struct Difference {
    std::uint32_t largest = 0;       // levels, over every channel
    std::uint32_t pixelsAboveOne = 0;  // pixels with a channel more than 1 level off
};

Difference compare(const Pixels& a, const Pixels& b) {
    Difference d;
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4) {
        std::uint32_t pixel = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            const int delta = std::abs(int(a[i + c]) - int(b[i + c]));
            pixel = std::max(pixel, static_cast<std::uint32_t>(delta));
        }
        d.largest = std::max(d.largest, pixel);
        if (pixel > 1) ++d.pixelsAboveOne;
    }
    return d;
}

TEST(GoldenFrames, MatchTheReferences) {
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(frameWidth, frameHeight, error)) GTEST_SKIP() << "no headless device: " << error;
    auto objects = std::make_unique<StartupBuild>(device);
    objects->build(renderSizeFor(frameWidth, frameHeight));
    FrameComposition composition(*objects);
    composition.warmUp();

    const char* out = std::getenv("VEXA_FRAMES_OUT");
    if (out != nullptr) std::filesystem::create_directories(out);
    const std::string references = std::string(VEXA_SOURCE_DIR) + "/tests/frames/reference/";
    const std::uint32_t pixelCount = frameWidth * frameHeight;
    Pixels frame(pixelCount * 4), reference;
    for (const Instant& instant : instants) {
        SCOPED_TRACE(std::string(instant.name) + " at " + std::to_string(instant.t) + " ms");
        composition.compose(instant.t - precedingFrameMs);
        composition.compose(instant.t);
        ASSERT_TRUE(device.readBackBuffer(frame.data(), frame.size()));
        if (out != nullptr) {
            EXPECT_NO_THROW(tools::writePng(std::string(out) + "/" + instant.name + ".png", frame.data(), frameWidth,
                                            frameHeight));
        }
        std::uint32_t w = 0, h = 0;
        if (!readPng(references + instant.name + ".png", reference, w, h)) {
            ADD_FAILURE() << "no readable reference " << instant.name << ".png";
            continue;
        }
        ASSERT_EQ(w, frameWidth);
        ASSERT_EQ(h, frameHeight);
        const Difference d = compare(frame, reference);
        EXPECT_LE(d.largest, 4u);
        EXPECT_LE(d.pixelsAboveOne * 1000, pixelCount) << d.pixelsAboveOne << " pixels more than 1 level off";
    }
    objects->releasePipelineStates();
    objects->releaseAll();
}

}  // namespace
}  // namespace vexa
