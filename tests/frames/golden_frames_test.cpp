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

#include <algorithm>
#include <cstdio>

#include "content/frame_composition.h"
#include "content/program_files.h"
#include "content/startup_build.h"
#include "content/timeline_file.h"
#include "content/timeline_text.h"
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
    {"scene1_fade_in", 3000},
    {"scene1", 10000},
    {"scene2", 21000},
    {"scene2_card1", 28000},
    {"scene3", 45000},
    {"scene4", 58000},
    {"scene4_card2", 65000},
    {"scene5", 84000},
    {"scene6", 102000},
    {"scene7", 116000},
    {"scene7_card3_fade", 127000},
    {"closing_colour", 135000},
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
    std::uint32_t largest = 0;         // levels, over every channel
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

// Composes every instant and compares it with its reference; `label` names the run.
void expectGoldenFrames(GraphicsDevice& device, FrameComposition& composition, const char* label) {
    const char* out = std::getenv("VEXA_FRAMES_OUT");
    if (out != nullptr) std::filesystem::create_directories(out);
    const std::string references = std::string(VEXA_SOURCE_DIR) + "/tests/frames/reference/";
    const std::uint32_t pixelCount = frameWidth * frameHeight;
    Pixels frame(pixelCount * 4), reference;
    for (const Instant& instant : instants) {
        SCOPED_TRACE(std::string(label) + ": " + instant.name + " at " + std::to_string(instant.t) + " ms");
        composition.compose(instant.t - precedingFrameMs);
        composition.compose(instant.t);
        ASSERT_TRUE(device.readBackBuffer(frame.data(), frame.size()));
        if (out != nullptr) {
            EXPECT_NO_THROW(
                tools::writePng(std::string(out) + "/" + instant.name + ".png", frame.data(), frameWidth, frameHeight));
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
}

TEST(GoldenFrames, MatchTheReferences) {
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(frameWidth, frameHeight, error)) GTEST_SKIP() << "no headless device: " << error;
    auto objects = std::make_unique<StartupBuild>(device);
    objects->build(renderSizeFor(frameWidth, frameHeight));
    FrameComposition composition(*objects);
    composition.warmUp();
    expectGoldenFrames(device, composition, "compiled in");
    objects->releasePipelineStates();
    objects->releaseAll();
}

// The programs and the timeline written out as files and read back draw the same frames,
// and so does the output program after an edit, an edit that does not compile and the
// original text saved again.
TEST(GoldenFrames, TheTextsWrittenOutReadBackAndReloadedGiveThemAgain) {
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(frameWidth, frameHeight, error)) GTEST_SKIP() << "no headless device: " << error;
    const std::string folder = testing::TempDir() + "/golden-texts";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const ProgramFileText& file : programFileTexts()) {
        std::FILE* f = std::fopen((folder + "/" + file.name).c_str(), "wb");
        ASSERT_EQ(std::fwrite(file.bytes.data(), 1, file.bytes.size(), f), file.bytes.size());
        std::fclose(f);
    }
    ProgramFiles files(folder);
    ASSERT_TRUE(files.load(error)) << error;
    {
        std::FILE* f = std::fopen((folder + "/timeline.txt").c_str(), "wb");
        const std::string text = writeTimelineText(compiledTimeline());
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        std::fclose(f);
    }
    Timeline timeline;
    ASSERT_TRUE(loadTimelineFile(folder + "/timeline.txt", timeline, error)) << error;

    auto objects = std::make_unique<StartupBuild>(device);
    for (const shaders::ProgramRow& row : shaders::programs()) {
        ASSERT_TRUE(files.fromFolder(row.id)) << row.name;
        ASSERT_NE(files.text(row.id).data(), row.text().data()) << "the file's text, not the embedded one";
        objects->programTexts[shaders::index(row.id)] = files.text(row.id);
    }
    objects->build(renderSizeFor(frameWidth, frameHeight));
    EXPECT_TRUE(objects->programFailures.empty());
    FrameComposition composition(*objects);
    composition.warmUp();
    composition.setTimeline(timeline);
    expectGoldenFrames(device, composition, "from files");

    // An output program that draws one colour changes the very next frame.
    const std::uint32_t t = 45000;
    const std::string red =
        "float4 vs_main(float4 p : POSITION) : SV_Position { return p; }\n"
        "float4 ps_main() : SV_Target0 { return float4(1, 0, 0, 1); }\n";
    std::string log;
    std::vector<std::string> dropped;
    ASSERT_TRUE(objects->replaceProgram(shaders::Program::Output, red, log, dropped)) << log;
    EXPECT_NE(std::find(dropped.begin(), dropped.end(), "fBlend"), dropped.end()) << "the names it no longer declares";
    Pixels frame(frameWidth * frameHeight * 4), after(frame.size());
    composition.compose(t);
    ASSERT_TRUE(device.readBackBuffer(frame.data(), frame.size()));
    const std::size_t middle = (frameHeight / 2 * frameWidth + frameWidth / 2) * 4;
    EXPECT_EQ(frame[middle], 255);
    EXPECT_EQ(frame[middle + 1], 0);
    EXPECT_EQ(frame[middle + 2], 0);

    // A text that does not compile is refused with the compiler's log; red goes on.
    EXPECT_FALSE(objects->replaceProgram(shaders::Program::Output, "float4 ps_main( { return 1 }", log, dropped));
    EXPECT_NE(locatedCompilerMessage("output.hlsl", log).find("output.hlsl:1:"), std::string::npos) << log;
    composition.compose(t);
    ASSERT_TRUE(device.readBackBuffer(after.data(), after.size()));
    EXPECT_EQ(after, frame);

    ASSERT_TRUE(objects->replaceProgram(shaders::Program::Output, files.text(shaders::Program::Output), log, dropped))
        << log;
    EXPECT_TRUE(dropped.empty());
    expectGoldenFrames(device, composition, "restored");
    objects->releasePipelineStates();
    objects->releaseAll();
}

}  // namespace
}  // namespace vexa
