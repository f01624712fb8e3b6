// The frame loop allocates nothing: composing frames counts no operator new on the calling
// thread once every path has run once (the first run may warm caches of the GL driver).
// A binary of its own, since it replaces the global operator new.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include <cstdio>

#include <filesystem>

#include "app/live_files.h"
#include "app/setup_options.h"
#include "app/stats_overlay.h"
#include "content/timeline_text.h"
#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

}  // namespace

// The replacements pair operator new with malloc and operator delete with free; GCC cannot
// see that pairing through the replacement and would warn about the self-check below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vexa::test {
namespace {

struct NoTarget final : LiveTarget {
    void songSaved(std::vector<std::uint8_t>) override {}
    bool programSaved(shaders::Program, std::string_view, std::string&, std::vector<std::string>&) override {
        return true;
    }
};

TEST(FrameLoop, ComposingAFrameAllocatesNothing) {
    // Kept to the end of the process: the GL driver keeps allocations past a context's end.
    static GraphicsDevice* device = new GraphicsDevice;
    std::string error;
    if (!device->gpu() && !device->createHeadless(160, 120, error)) GTEST_SKIP() << "no headless device: " << error;
    StartupBuild objects(*device);
    objects.build(renderSizeFor(160, 120));
    FrameComposition composition(objects);
    composition.warmUp();
    StatsOverlay overlay(objects, 1);
    // Files being watched, unchanged: each frame looks at their folders.
    const std::string folder = ::testing::TempDir() + "/frame-loop-watch-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder + "/programs");
    if (std::FILE* f = std::fopen((folder + "/timeline.txt").c_str(), "wb")) {
        const std::string text = writeTimelineText(compiledTimeline());
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    PlayerOptions options;
    options.timelineFile = folder + "/timeline.txt";
    options.programsDir = folder + "/programs";
    options.watch = true;
    LiveFiles live(options);
    NoTarget target;
    ASSERT_TRUE(live.load(error)) << error;
    ASSERT_TRUE(live.watch(error)) << error;
    composition.setTimeline(live.timeline());
    live.poll(target);
    char line[64] = "";
    const char* lines[] = {line, "KEYS"};
    // A scene, a scene under a title card, and the closing fade colour, with the statistics
    // overlay rewritten every frame.
    const std::uint32_t times[] = {10000, 28000, 135000};
    for (std::uint32_t t : times) {
        composition.compose(t);
        overlay.draw(lines, 2);
    }
    counting = true;
    delete new int(1);  // the count sees this one
    ASSERT_EQ(allocations, 1);
    allocations = 0;
    for (std::uint32_t t : times) {
        EXPECT_FALSE(live.poll(target));
        composition.compose(t);
        std::snprintf(line, sizeof line, "MUSIC %u", t);
        overlay.draw(lines, 2);
        device->present();
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    objects.releasePipelineStates();
    objects.releaseAll();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vexa::test
