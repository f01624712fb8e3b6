// The frame does not clear the G-buffer's targets: geometry and then the sky must write every
// pixel of all four in every scene, or a pixel would show what an earlier frame left there.
// Each target is filled with a marker no program writes, a frame of each scene is composed,
// and the targets are read back at the end of the sky pass: no marker may be left.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa {
namespace {

constexpr std::uint32_t frameWidth = 320, frameHeight = 180;
constexpr float marker = -12345.0f;

// One instant inside each scene, and Scene 7 under its last title card.
constexpr std::uint32_t sceneInstants[] = {3000, 10000, 21000, 45000, 58000, 84000, 102000, 116000, 127000};

struct Coverage : PassObserver {
    StartupBuild* objects = nullptr;
    std::uint32_t markedTexels[4] = {};
    bool read = false;

    void passIssued(const char* pass) override {
        if (std::strcmp(pass, "sky") != 0) return;
        read = true;
        const RenderTarget* targets[4] = {objects->colourTarget.get(), objects->positionTarget.get(),
                                          objects->normalTarget.get(), objects->depthTarget.get()};
        const std::uint32_t channels[4] = {4, 4, 4, 1};
        for (int i = 0; i < 4; ++i) {
            std::vector<float> texels(std::size_t{frameWidth} * frameHeight * channels[i]);
            ASSERT_TRUE(targets[i]->readBack(0, texels.data(), texels.size() * sizeof(float)));
            for (std::size_t t = 0; t < texels.size(); t += channels[i]) {
                bool marked = true;
                for (std::uint32_t c = 0; c < channels[i]; ++c) marked = marked && texels[t + c] == marker;
                if (marked) ++markedTexels[i];
            }
        }
    }
};

TEST(GBufferCoverage, GeometryAndSkyWriteEveryPixelOfEveryTarget) {
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(frameWidth, frameHeight, error)) GTEST_SKIP() << "no headless device: " << error;
    auto objects = std::make_unique<StartupBuild>(device);
    objects->build(renderSizeFor(frameWidth, frameHeight));
    FrameComposition composition(*objects);
    composition.warmUp();
    for (std::uint32_t t : sceneInstants) {
        SCOPED_TRACE("t = " + std::to_string(t) + " ms");
        composition.compose(t - 40);
        for (RenderTarget* target : {objects->colourTarget.get(), objects->positionTarget.get(),
                                     objects->normalTarget.get(), objects->depthTarget.get()})
            target->clear(marker, marker, marker, marker);
        Coverage coverage;
        coverage.objects = objects.get();
        composition.setPassObserver(&coverage);
        composition.compose(t);
        composition.setPassObserver(nullptr);
        ASSERT_TRUE(coverage.read) << "no sky pass";
        EXPECT_EQ(coverage.markedTexels[0], 0u) << "colour";
        EXPECT_EQ(coverage.markedTexels[1], 0u) << "position";
        EXPECT_EQ(coverage.markedTexels[2], 0u) << "normal";
        EXPECT_EQ(coverage.markedTexels[3], 0u) << "camera distance";
    }
    objects->releasePipelineStates();
    objects->releaseAll();
}

}  // namespace
}  // namespace vexa
