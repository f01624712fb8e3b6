// The start-up build and frame composition on a small headless device (320 x 240, so the
// 16:9 picture of 320 x 180 has bars of 30 rows above and below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "content/timeline.h"
#include "gpu/graphics_device.h"

namespace vexa::test {
namespace {

// These belong together, and some tests below write 320, 180, 319 and 239 as plain numbers, so a
// change here has to be followed there.
constexpr std::uint32_t screenWidth = 320, screenHeight = 240, barRows = 30;

// Shares one device, one build and one composition among the tests of the suite, made once before
// the first. A test that changes them has to put them back, or the tests after it see the change.
class PresentationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A second set-up in the same process reuses the device, and a failed attempt is not
        // repeated because its message is still in unavailable_.
        if (device_ == nullptr && unavailable_.empty()) {
            std::string error;
            auto* device = new GraphicsDevice;
            if (!device->createHeadless(screenWidth, screenHeight, error)) {
                // Never left empty after a failure: an empty text means that no attempt has failed
                // yet.
                unavailable_ = error.empty() ? "no device" : error;
                delete device;
                return;
            }
            device_ = device;
        }
        // Without a device objects_ stays null, which is what SetUp looks at to skip the tests.
        if (device_ == nullptr) return;
        objects_ = std::make_unique<StartupBuild>(*device_);
        objects_->build(renderSizeFor(screenWidth, screenHeight));
        composition_ = std::make_unique<FrameComposition>(*objects_);
        composition_->warmUp();
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the composition was made on top of the objects, so it goes
        // before them.
        composition_.reset();
        objects_.reset();
    }
    void SetUp() override {
        if (!objects_) GTEST_SKIP() << "no headless OpenGL 4.5 device: " << unavailable_;
    }

    struct Pixel {
        int r, g, b, a;
    };
    // Composes the frame for time t in milliseconds and reads it back as four bytes per pixel, 320
    // x 240 x 4 = 307200 bytes. A failed read marks the test as failed but does not stop it.
    std::vector<std::uint8_t> frameAt(std::uint32_t t) {
        composition_->compose(t);
        std::vector<std::uint8_t> pixels(screenWidth * screenHeight * 4);
        EXPECT_TRUE(device_->readBackBuffer(pixels.data(), pixels.size()));
        return pixels;
    }
    static Pixel at(const std::vector<std::uint8_t>& f, std::uint32_t x, std::uint32_t y) {
        // Rows follow each other without padding: pixel (319, 239) starts at (239 x 320 + 319) x 4
        // = 307196, the last four bytes.
        const std::uint8_t* p = &f[(y * screenWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static bool isFadeColour(Pixel p) {  // (1.0, 0.96, 0.98) as 8-bit values
        // 0.96 x 255 = 244.8 and 0.98 x 255 = 249.9; one step either way leaves room for rounding.
        return p.r == 255 && std::abs(p.g - 245) <= 1 && std::abs(p.b - 250) <= 1;
    }
    static bool isBlack(Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; }
    // Every pixel of the picture area is the fade colour and every bar pixel black.
    static void expectFlatFadeColourWithBars(const std::vector<std::uint8_t>& f) {
        // Counted and checked once at the end, so a wrong frame gives one failure and not one per
        // pixel.
        int wrong = 0;
        for (std::uint32_t y = 0; y < screenHeight; ++y)
            for (std::uint32_t x = 0; x < screenWidth; ++x) {
                // Rows 30 to 209 are picture; 0 to 29 and 210 to 239 are bars.
                const bool inPicture = y >= barRows && y < screenHeight - barRows;
                if (inPicture ? !isFadeColour(at(f, x, y)) : !isBlack(at(f, x, y))) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }

    // The device lives until the process ends: the GL driver keeps a few allocations past
    // the destruction of a context, which leak checking would report.
    static inline GraphicsDevice* device_ = nullptr;
    static inline std::unique_ptr<StartupBuild> objects_;
    static inline std::unique_ptr<FrameComposition> composition_;
    static inline std::string unavailable_;
};

// The order they are made in: tests/content/startup_order_test.cpp.
TEST_F(PresentationTest, BuildsEveryObjectWithItsSize) {
    const StartupBuild& o = *objects_;
    for (const RenderTarget* t : {o.colourTarget.get(), o.normalTarget.get(), o.positionTarget.get(),
                                  o.postTargetA.get(), o.postTargetB.get()}) {
        EXPECT_EQ(t->width(), 320u);
        EXPECT_EQ(t->height(), 180u);
        EXPECT_TRUE(t->unorderedAccessView());
        EXPECT_TRUE(t->renderTargetView());
    }
    EXPECT_EQ(o.sceneDepth->width(), 320u);
    EXPECT_TRUE(o.sceneDepth->depthStencilView());
    EXPECT_EQ(o.shadowMap->width(), shadowMapSize);
    EXPECT_EQ(o.shadowDepth->height(), shadowMapSize);
    // The third blur target has an eighth of the picture's size: 320 / 8 = 40, and 180 / 8 = 22.5
    // is cut to 22.
    EXPECT_EQ(o.blurTargets[2]->width(), 40u);
    EXPECT_EQ(o.blurTargets[2]->height(), 22u);
    EXPECT_EQ(o.brdfLut->width(), brdfLutSize);
    for (const shaders::ProgramRow& row : shaders::programs()) {
        const StartupBuild::ProgramObject& program = o.programs[shaders::index(row.id)];
        EXPECT_TRUE(program.isCompiled()) << row.name;
        // The stage decides which of the two a program owns: a compute program has a pass and no
        // effect, a vertex and pixel program the reverse.
        EXPECT_EQ(program.pass != nullptr, row.stage == shaders::Stage::Compute) << row.name;
        EXPECT_EQ(program.effect != nullptr, row.stage == shaders::Stage::VertexPixel) << row.name;
    }
    EXPECT_TRUE(o.outputQuad->layout());
    EXPECT_TRUE(o.skySphere->mesh() != nullptr);
    for (int n = 0; n < sceneCount; ++n) EXPECT_TRUE(o.scenes[n] && o.scenes[n]->root) << "scene " << n + 1;
    if (titleCardsAvailable()) {
        for (const Texture* card : o.titleCardTextures) EXPECT_TRUE(card != nullptr && card->width() == 1920u);
    }
}

TEST_F(PresentationTest, TheBrdfTableIsComputedOnceAtStartUp) {
    std::vector<float> lut(brdfLutSize * brdfLutSize * 2);
    ASSERT_TRUE(objects_->brdfLut->readBack(0, lut.data(), lut.size() * sizeof(float)));
    // A smooth, head-on surface reflects almost everything through the scale term.
    const float* smoothHeadOn = &lut[((brdfLutSize - 1) * brdfLutSize + 0) * 2];
    // Both values of the texel are added, so the check does not depend on how the reflection is
    // split between them.
    EXPECT_GT(smoothHeadOn[0] + smoothHeadOn[1], 0.9f);
}

TEST_F(PresentationTest, TheFirstFrameIsTheFadeColourBetweenBlackBars) { expectFlatFadeColourWithBars(frameAt(0)); }

TEST_F(PresentationTest, TheClosingEntryHoldsTheFadeColour) {
    expectFlatFadeColourWithBars(frameAt(132815));
    // One millisecond before endTime, so the colour has to last to the end of the run.
    expectFlatFadeColourWithBars(frameAt(endTime - 1));
}

TEST_F(PresentationTest, ASceneShowsAPictureAndTheSameTimeGivesTheSamePicture) {
    const std::vector<std::uint8_t> first = frameAt(10000);  // Scene 1 fully faded in
    int notFade = 0;
    for (std::uint32_t y = barRows; y < screenHeight - barRows; ++y)
        for (std::uint32_t x = 0; x < screenWidth; ++x) notFade += !isFadeColour(at(first, x, y));
    // At least a quarter of the picture, more than 14400 of its 57600 pixels, has to differ from
    // the fade colour.
    EXPECT_GT(notFade, 320 * 180 / 4);
    EXPECT_TRUE(isBlack(at(first, 0, 0)));
    EXPECT_TRUE(isBlack(at(first, 319, 239)));
    // Composing something else first shows that a frame depends on its time alone and not on what
    // the targets held before.
    frameAt(45000);  // another scene in between
    EXPECT_EQ(frameAt(10000), first);
}

// A slow renderer renders fewer pixels: the picture, scaled up, fills the same area.
TEST_F(PresentationTest, AReducedInternalSizeFillsThePictureAreaAndFullSizeComesBackTheSame) {
    const std::vector<std::uint8_t> full = frameAt(45000);
    objects_->resizeTargets({160, 90});
    const StartupBuild& o = *objects_;
    for (const Texture* t :
         {static_cast<const Texture*>(o.sceneDepth.get()), static_cast<const Texture*>(o.colourTarget.get()),
          static_cast<const Texture*>(o.depthTarget.get()), static_cast<const Texture*>(o.postTargetA.get())})
        EXPECT_EQ(t->width(), 160u);
    // The blur targets follow the reduced size (160 / 8 = 20), while the shadow map below keeps
    // its own.
    EXPECT_EQ(o.blurTargets[2]->width(), 20u);
    EXPECT_EQ(o.shadowMap->width(), shadowMapSize);
    const std::vector<std::uint8_t> half = frameAt(45000);
    // Puts the shared objects back to full size for the tests that follow; the frame composed next
    // must match the first byte for byte.
    objects_->resizeTargets(objects_->renderSize());
    const std::vector<std::uint8_t> again = frameAt(45000);
    double difference = 0;
    int wrongBars = 0;
    for (std::uint32_t y = 0; y < screenHeight; ++y)
        for (std::uint32_t x = 0; x < screenWidth; ++x) {
            const Pixel a = at(full, x, y), b = at(half, x, y);
            if (y < barRows || y >= screenHeight - barRows)
                wrongBars += !isBlack(b);
            else
                difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    EXPECT_EQ(wrongBars, 0);
    // The mean difference per colour channel, over 320 x 180 x 3 = 172800 values, on the scale of
    // 0 to 255.
    EXPECT_LT(difference / (320.0 * 180 * 3), 12.0) << "the same picture, less sharp";
    EXPECT_EQ(again, full);
}

TEST_F(PresentationTest, TheDepthCopyHoldsTheCameraDistanceOfThePositionTarget) {
    frameAt(45000);  // Scene 3: geometry and sky
    const std::uint32_t count = 320 * 180;
    std::vector<float> positions(count * 4), depths(count);
    ASSERT_TRUE(objects_->positionTarget->readBack(0, positions.data(), positions.size() * sizeof(float)));
    ASSERT_TRUE(objects_->depthTarget->readBack(0, depths.data(), depths.size() * sizeof(float)));
    int different = 0, sky = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The fourth float of a position is the camera distance. The values are compared exactly,
        // since a copy must not alter them.
        different += depths[i] != positions[i * 4 + 3];
        sky += depths[i] > 999;
    }
    EXPECT_EQ(different, 0);
    // Some pixels but not all must be beyond 999, so the comparison above has covered both sky and
    // geometry.
    EXPECT_GT(sky, 0);
    EXPECT_LT(sky, static_cast<int>(count));
}

TEST_F(PresentationTest, TheShadowMapChainIsBuiltDownToTheLevelTheLightingReadsAndNoFurther) {
    frameAt(45000);
    const std::uint32_t size = shadowMapSize, half = shadowMapSize / 2;
    // Two floats per texel. Level 2 has half the side of level 1, so (half / 2) x (half / 2) x 2 =
    // half x half / 2 floats.
    std::vector<float> level0(size * size * 2), level1(half * half * 2), level2(half * half / 2);
    ASSERT_TRUE(objects_->shadowMap->readBack(0, level0.data(), level0.size() * sizeof(float)));
    ASSERT_TRUE(objects_->shadowMap->readBack(1, level1.data(), level1.size() * sizeof(float)));
    // The buffer has the right size for level 2, so the refusal comes from the level and not from
    // the size.
    EXPECT_FALSE(objects_->shadowMap->readBack(2, level2.data(), level2.size() * sizeof(float)));
    // Level 1 is the 2 x 2 mean of level 0, casters included.
    int wrong = 0, covered = 0;
    for (std::uint32_t y = 0; y < half; ++y)
        for (std::uint32_t x = 0; x < half; ++x) {
            auto texel = [&](std::uint32_t tx, std::uint32_t ty) { return level0[(ty * size + tx) * 2]; };
            const float mean = 0.25f * (texel(2 * x, 2 * y) + texel(2 * x + 1, 2 * y) + texel(2 * x, 2 * y + 1) +
                                        texel(2 * x + 1, 2 * y + 1));
            const float got = level1[(y * half + x) * 2];
            // The tolerance is 0.0001 up to a mean of 1 and grows with it beyond: 0.1 at a mean of
            // 1000.
            wrong += std::abs(got - mean) > 1e-4f * std::max(1.0f, mean);
            // Texels under 999 have a caster in them; without any, the means would only have been
            // checked on an empty map.
            covered += got < 999.0f;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 0);
}

TEST_F(PresentationTest, ATitleCardIsDrawnOverItsScene) {
    if (!titleCardsAvailable()) GTEST_SKIP() << "no text in this build";
    // Title card 1 is fully visible at 28000 ms over Scene 2, whose picture is the same
    // with or without the card; the card changes some pixels of the upper right.
    const std::vector<std::uint8_t> withCard = frameAt(28000);
    const Texture* card = objects_->titleCardTextures[0];
    // A null entry leaves the card out of the next frame. The pointer is put back afterwards
    // because the objects are shared.
    objects_->titleCardTextures[0] = nullptr;
    const std::vector<std::uint8_t> withoutCard = frameAt(28000);
    objects_->titleCardTextures[0] = card;
    int changed = 0;
    for (std::size_t i = 0; i < withCard.size(); ++i) changed += withCard[i] != withoutCard[i];
    EXPECT_GT(changed, 0);
}

TEST_F(PresentationTest, ReleaseTakesTheStatesFirstThenEverythingButTheContent) {
    // A build of its own, since releasing the shared one would leave nothing for the other tests
    // to draw with.
    StartupBuild o(*device_);
    o.build(renderSizeFor(64, 36));
    o.releasePipelineStates();
    // Joined with "or", so a single state left over fails the check.
    EXPECT_FALSE(o.opaqueBlend || o.alphaBlend || o.defaultRasterizer || o.noCullRasterizer);
    EXPECT_TRUE(o.wrapSampler && o.colourTarget &&
                o.programs[shaders::index(shaders::Program::Pbr)].effect);  // needed until the music stops
    o.releaseAll();
    EXPECT_FALSE(o.wrapSampler || o.clampSampler || o.skySphere || o.outputQuad || o.overlayQuad);
    for (const StartupBuild::ProgramObject& program : o.programs) EXPECT_FALSE(program.pass || program.effect);
    EXPECT_FALSE(o.brdfLut);
    EXPECT_FALSE(o.sceneDepth || o.colourTarget || o.shadowMap || o.shadowDepth || o.blurTargets[0]);
    EXPECT_TRUE(o.scenes[0] && o.scenes[6]);  // scenes and cards live on
}

}  // namespace
}  // namespace vexa::test
