/*
 * Renders the same seven instants at each step of the resolution governor's ladder and reports
 * what a step saves in time and costs in picture. The device and its objects are built once at
 * full size; after that a step only resizes the targets and changes the post quality. Step 0 has
 * to run first, because its pictures become the reference the later steps are compared with.
 * Results gather in arrays indexed by step and scene, and the tables are printed once all
 * measuring is over.
 */
#include "bench/app/ladder_report.h"

#include "bench/app/frame_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/resolution_governor.h"
#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa::bench {

namespace {

constexpr std::uint32_t sceneInstants[] = {10000, 21000, 45000, 58000, 84000, 102000, 116000};
constexpr std::size_t sceneCount = sizeof sceneInstants / sizeof sceneInstants[0];
constexpr int stepCount = ResolutionGovernor::stepCount;

const char* usage =
    "usage: vexa_frame_bench --ladder [--frames N] [--size WxH]\n"
    "  Every step of the player's quality ladder at one size (default 1280x720): the median of N\n"
    "  frames (default 5) per scene, wall and CPU ms, and the picture's mean and largest difference\n"
    "  from full quality in levels (0..255, over R, G and B of every pixel).\n";

}  // namespace

int runLadderReport(int argc, char** argv) {
    int frames = 5;
    unsigned width = 1280, height = 720;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--ladder") == 0) continue;
        if (std::strcmp(a, "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(a, "--size") == 0 && i + 1 < argc) {
            // A size that does not parse sets the width to 0, so the range check after the loop
            // turns it down with the usage text.
            if (std::sscanf(argv[++i], "%ux%u", &width, &height) != 2) width = 0;
        } else {
            std::fprintf(stderr, "vexa_frame_bench: unknown option %s\n%s", a, usage);
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so the lower bound on frames catches that too.
    if (frames < 1 || frames > 1000 || width == 0 || height == 0 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(width, height, error)) {
        std::fprintf(stderr, "vexa_frame_bench: no headless device: %s\n", error.c_str());
        return 1;
    }
    auto objects = std::make_unique<StartupBuild>(device);
    const RenderSize full = renderSizeFor(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    objects->build(full);
    FrameComposition composition(*objects);

    // Four bytes per pixel: 1280 x 720 gives 3686400. Widening the width first keeps the whole
    // product in size_t.
    const std::size_t bytes = std::size_t{width} * height * 4;
    std::vector<std::uint8_t> reference[sceneCount], picture(bytes);
    double wall[stepCount][sceneCount] = {}, cpu[stepCount][sceneCount] = {};
    double meanDifference[stepCount][sceneCount] = {}, largest[stepCount] = {};
    for (int step = 0; step < stepCount; ++step) {
        const float scale = ResolutionGovernor::stepScales[step];
        // The casts drop the fraction: a full width of 1280 at a scale of 0.75 would give 960.
        // Scaling starts from the full size each time, so rounding does not build up from step to
        // step.
        objects->resizeTargets({static_cast<std::uint32_t>(static_cast<float>(full.width) * scale),
                                static_cast<std::uint32_t>(static_cast<float>(full.height) * scale)});
        composition.setPostQuality(ResolutionGovernor::stepPostQuality[step]);
        for (std::size_t s = 0; s < sceneCount; ++s) {
            const std::uint32_t t = sceneInstants[s];
            composition.compose(t - 40);  // the frame before hands its light on
            // Drains the preceding frame's work, which would otherwise be charged to the first
            // timed sample.
            device.gpu()->finish();
            std::vector<double> w, c;
            for (int i = 0; i < frames; ++i) {
                const Clock::time_point start = Clock::now();
                const double cpuStart = cpuMs();
                composition.compose(t);
                // The wait belongs inside the timed span: compose may return while the GPU still
                // has work queued.
                device.gpu()->finish();
                w.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                c.push_back(cpuMs() - cpuStart);
            }
            wall[step][s] = median(w);
            cpu[step][s] = median(c);
            if (!device.readBackBuffer(picture.data(), bytes)) continue;
            // At step 0 the picture is compared with its own copy, so that row's differences come
            // out as 0.
            if (step == 0) reference[s] = picture;
            double sum = 0;
            for (std::size_t i = 0; i < bytes; ++i) {
                // Skips the fourth byte of each pixel, which is why the mean below divides by
                // three quarters of the bytes: 2764800 at 1280 x 720.
                if (i % 4 == 3) continue;
                const int d = std::abs(int(picture[i]) - int(reference[s][i]));
                sum += d;
                largest[step] = std::max(largest[step], double(d));
            }
            meanDifference[step][s] = sum / (bytes / 4 * 3);
        }
    }
    objects->releasePipelineStates();
    objects->releaseAll();

    std::printf("%ux%u, median of %d frames per scene; difference from full quality in levels\n", width, height,
                frames);
    std::printf("%-12s %9s %9s %9s %9s %9s %9s\n", "step", "ms", "CPU ms", "vs full", "mean diff", "worst S",
                "largest");
    for (int step = 0; step < stepCount; ++step) {
        // Each scene is already a median over its frames; the row takes the median of those, with
        // seven scenes the fourth smallest.
        std::vector<double> w(wall[step], wall[step] + sceneCount), c(cpu[step], cpu[step] + sceneCount),
            d(meanDifference[step], meanDifference[step] + sceneCount);
        double sum = 0;
        for (double v : d) sum += v;
        // Step 0 is the base of the ratio, so its own row reads 1.00x and a step taking 5 ms
        // against 10 ms reads 0.50x.
        const double fullMs = median(std::vector<double>(wall[0], wall[0] + sceneCount));
        std::printf("%-12s %9.1f %9.1f %8.2fx %9.3f %9.3f %9.0f\n", ResolutionGovernor::stepNames[step], median(w),
                    median(c), fullMs > 0 ? median(w) / fullMs : 0.0, sum / sceneCount,
                    *std::max_element(d.begin(), d.end()), largest[step]);
    }
    std::printf(
        "(ms and CPU ms: the median over the scenes; mean diff: over the scenes; worst S: the scene furthest off)\n");
    for (int step = 0; step < stepCount; ++step) {
        std::printf("%-12s", ResolutionGovernor::stepNames[step]);
        for (std::size_t s = 0; s < sceneCount; ++s)
            std::printf(" S%zu %6.1f ms %5.2f", s + 1, wall[step][s], meanDifference[step][s]);
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace vexa::bench
