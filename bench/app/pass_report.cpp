/*
 * Measures frames at several sizes in three ways: the first frame after the start-up build against
 * its repeats, each pass of a scene's frame, and that whole frame without waits inside. Every size
 * gets its own device and build, so nothing warmed up at one size helps the next. For the passes,
 * a PassTimer is attached to the composition as its observer and driven by start, compose and
 * endFrame for each frame; it is detached before the whole frames are timed. The medians then go
 * out either as a table or as tab-separated lines.
 */
#include "bench/app/pass_report.h"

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

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa::bench {

namespace {

// One instant inside each scene, away from its fades and title cards.
constexpr std::uint32_t sceneInstants[] = {10000, 21000, 45000, 58000, 84000, 102000, 116000};
constexpr std::size_t sceneCount = sizeof sceneInstants / sizeof sceneInstants[0];
// Distance of the untimed frame composed ahead of each scene. The instants start at 10000, so the
// unsigned subtraction cannot wrap.
constexpr std::uint32_t precedingFrameMs = 40;

struct Size {
    std::uint32_t width, height;
};

// Waits for the GPU at the end of every pass and adds the time since the last one to the
// pass's entry; passes keep the order they first appeared in.
class PassTimer : public PassObserver {
public:
    explicit PassTimer(platform::GpuDevice& gpu) : gpu_(gpu) {}

    // Must precede each timed frame. It zeroes the running totals but keeps the entries and their
    // samples, then waits for the GPU so that earlier work is not charged to the first pass; the
    // clocks are read last for the same reason.
    void start() {
        for (Pass& p : passes_) p.frameMs = p.frameCpuMs = 0.0;
        gpu_.finish();
        last_ = Clock::now();
        lastCpu_ = cpuMs();
    }
    // Charges the time since the previous reading to the named pass: readings at 0, 3 and 5 ms
    // give the first pass 3 and the second 2. A name reported twice in one frame adds up in a
    // single entry.
    void passIssued(const char* name) override {
        gpu_.finish();
        const Clock::time_point now = Clock::now();
        const double cpu = cpuMs();
        // The lookup runs after the clocks are read, so its small cost falls into the next pass's
        // span.
        Pass& pass = entry(name);
        pass.frameMs += std::chrono::duration<double, std::milli>(now - last_).count();
        pass.frameCpuMs += cpu - lastCpu_;
        last_ = now;
        lastCpu_ = cpu;
    }
    // Closes one frame: every pass's time of this frame joins its samples.
    void endFrame() {
        // A known pass that was not issued in this frame adds a sample of 0, since start() cleared
        // its total.
        for (Pass& p : passes_) {
            p.samples.push_back(p.frameMs);
            p.cpuSamples.push_back(p.frameCpuMs);
        }
    }
    // The two frame totals build up during one frame; the vectors hold one sample per closed frame
    // since the pass first appeared.
    struct Pass {
        std::string name;
        double frameMs = 0.0, frameCpuMs = 0.0;
        std::vector<double> samples, cpuSamples;
    };
    const std::vector<Pass>& passes() const { return passes_; }

private:
    // Finds the pass by name or appends it. The returned reference holds only until the next
    // append, which may move the vector's elements, so the caller uses it at once.
    Pass& entry(const char* name) {
        for (Pass& p : passes_)
            if (p.name == name) return p;
        passes_.push_back({name, 0.0, 0.0, {}, {}});
        return passes_.back();
    }

    platform::GpuDevice& gpu_;
    Clock::time_point last_;
    double lastCpu_ = 0.0;
    std::vector<Pass> passes_;
};

struct Options {
    std::vector<Size> sizes = {{640, 360}, {1280, 720}, {1920, 1080}};
    int frames = 5;
    bool tsv = false;
};

// Replaces the list instead of adding to it, so the defaults go as soon as --sizes is given. On
// false the list may be partly filled.
bool parseSizes(const char* text, std::vector<Size>& sizes) {
    sizes.clear();
    std::string list = text;
    std::size_t at = 0;
    while (at <= list.size()) {
        // Without a further comma, find gives npos and min turns it into the text's end. For
        // "640x360,1280x720" the pieces start at 0 and 8; the next start, 17, lies past the length
        // of 16 and ends the loop. A trailing comma leaves an empty piece, which fails to parse.
        const std::size_t comma = std::min(list.find(',', at), list.size());
        unsigned w = 0, h = 0;
        if (std::sscanf(list.substr(at, comma - at).c_str(), "%ux%u", &w, &h) != 2 || w == 0 || h == 0 || w > 8192 ||
            h > 8192)
            return false;
        sizes.push_back({w, h});
        at = comma + 1;
    }
    return !sizes.empty();
}

const char* usage =
    "usage: vexa_frame_bench --passes [--frames N] [--sizes WxH,WxH,...] [--tsv]\n"
    "  Each pass of one frame per scene, waited for pass by pass (median of N frames, default 5),\n"
    "  the whole frame without waits, and the first frame after the start-up build.\n"
    "  Sizes default to 640x360,1280x720,1920x1080. --tsv prints size, scene, pass, ms lines\n"
    "  (per-scene lines add the process's CPU ms, all threads).\n";

// Prints its own message before returning false. An option that lacks its value, such as --frames
// at the very end, lands in the unknown option branch.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--passes") == 0) continue;
        if (std::strcmp(a, "--tsv") == 0) {
            options.tsv = true;
        } else if (std::strcmp(a, "--frames") == 0 && i + 1 < argc) {
            options.frames = std::atoi(argv[++i]);
            if (options.frames < 1 || options.frames > 1000) {
                std::fprintf(stderr, "vexa_frame_bench: --frames takes 1..1000\n");
                return false;
            }
        } else if (std::strcmp(a, "--sizes") == 0 && i + 1 < argc) {
            if (!parseSizes(argv[++i], options.sizes)) {
                std::fprintf(stderr, "vexa_frame_bench: --sizes takes WxH,WxH,... (1..8192)\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "vexa_frame_bench: unknown option %s\n%s", a, usage);
            return false;
        }
    }
    return true;
}

// The passes and the whole frame come from separate runs, with and without waits, so the pass
// times need not add up to the whole.
struct SceneResult {
    std::vector<PassTimer::Pass> passes;
    double wholeFrameMs = 0.0;
    double wholeFrameCpuMs = 0.0;
};

// Without a device it prints the reason and returns, and the caller goes on to the next size.
void reportSize(const Options& options, Size size) {
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(size.width, size.height, error)) {
        std::fprintf(stderr, "vexa_frame_bench: no headless device: %s\n", error.c_str());
        return;
    }
    Clock::time_point start = Clock::now();
    auto objects = std::make_unique<StartupBuild>(device);
    objects->build(renderSizeFor(static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)));
    FrameComposition composition(*objects);
    composition.warmUp();
    const double buildMs = msSince(start);

    // The presentation's first frame straight after the build, then the same frame again.
    start = Clock::now();
    composition.compose(0);
    device.gpu()->finish();
    const double firstMs = msSince(start);
    std::vector<double> again;
    for (int i = 0; i < options.frames; ++i) {
        start = Clock::now();
        composition.compose(0);
        device.gpu()->finish();
        again.push_back(msSince(start));
    }
    const double steadyMs = median(again);

    SceneResult results[sceneCount];
    PassTimer timer(*device.gpu());
    for (std::size_t s = 0; s < sceneCount; ++s) {
        const std::uint32_t t = sceneInstants[s];
        composition.compose(t - precedingFrameMs);
        // A fresh timer for each scene keeps its list to the passes that scene issues.
        PassTimer sceneTimer(*device.gpu());
        composition.setPassObserver(&sceneTimer);
        for (int i = 0; i < options.frames; ++i) {
            sceneTimer.start();
            composition.compose(t);
            sceneTimer.endFrame();
        }
        // Left attached, the observer would go on waiting after each pass and spoil the
        // whole-frame times below; it also goes out of scope with this iteration.
        composition.setPassObserver(nullptr);
        std::vector<double> whole, wholeCpu;
        for (int i = 0; i < options.frames; ++i) {
            start = Clock::now();
            const double cpuStart = cpuMs();
            composition.compose(t);
            device.gpu()->finish();
            whole.push_back(msSince(start));
            wholeCpu.push_back(cpuMs() - cpuStart);
        }
        results[s].passes = sceneTimer.passes();
        results[s].wholeFrameMs = median(whole);
        results[s].wholeFrameCpuMs = median(wholeCpu);
    }
    // Released explicitly while the device, declared earlier in this function, still exists.
    objects->releasePipelineStates();
    objects->releaseAll();

    char sizeName[32];
    std::snprintf(sizeName, sizeof sizeName, "%ux%u", size.width, size.height);
    std::vector<double> sceneFrames;
    for (const SceneResult& r : results) sceneFrames.push_back(r.wholeFrameMs);
    if (options.tsv) {
        std::printf("%s\t-\tstart-up build\t%.2f\n%s\t-\tfirst frame\t%.2f\n%s\t-\tsteady frame\t%.2f\n", sizeName,
                    buildMs, sizeName, firstMs, sizeName, steadyMs);
        // Scene lines carry five fields, wall and CPU ms last; the lines for the size as a whole
        // carry four, with a dash for the scene.
        for (std::size_t s = 0; s < sceneCount; ++s) {
            for (const PassTimer::Pass& p : results[s].passes)
                std::printf("%s\tS%zu\t%s\t%.2f\t%.2f\n", sizeName, s + 1, p.name.c_str(), median(p.samples),
                            median(p.cpuSamples));
            std::printf("%s\tS%zu\twhole frame\t%.2f\t%.2f\n", sizeName, s + 1, results[s].wholeFrameMs,
                        results[s].wholeFrameCpuMs);
        }
        std::printf("%s\t-\tmedian scene frame\t%.2f\n", sizeName, median(sceneFrames));
        std::fflush(stdout);
        return;
    }
    std::printf("\n%s: start-up build %.0f ms; first frame %.1f ms, the same frame again %.1f ms (%.2fx)\n", sizeName,
                buildMs, firstMs, steadyMs, steadyMs > 0 ? firstMs / steadyMs : 0.0);
    std::printf("%-16s", "ms, median");
    // Eight characters plus one digit match the nine-wide number columns below; this holds up to
    // nine scenes.
    for (std::size_t s = 0; s < sceneCount; ++s) std::printf("%8s%zu", "S", s + 1);
    std::printf("\n");
    // Rows in the order the passes first appeared in any scene.
    std::vector<std::string> rows;
    for (const SceneResult& r : results)
        for (const PassTimer::Pass& p : r.passes)
            if (std::find(rows.begin(), rows.end(), p.name) == rows.end()) rows.push_back(p.name);
    for (const std::string& row : rows) {
        std::printf("%-16s", row.c_str());
        for (const SceneResult& r : results) {
            // A scene that never issued this pass shows 0.0.
            double ms = 0.0;
            for (const PassTimer::Pass& p : r.passes)
                if (p.name == row) ms = median(p.samples);
            std::printf("%9.1f", ms);
        }
        std::printf("\n");
    }
    std::printf("%-16s", "whole frame");
    for (const SceneResult& r : results) std::printf("%9.1f", r.wholeFrameMs);
    std::printf("\n%-16s", "CPU of frame");
    for (const SceneResult& r : results) std::printf("%9.1f", r.wholeFrameCpuMs);
    std::printf("\nmedian scene frame %.1f ms\n", median(sceneFrames));
    std::fflush(stdout);
}

}  // namespace

int runPassReport(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    // The heading is left out with --tsv, so standard output holds nothing but data lines.
    if (!options.tsv)
        std::printf("Each pass waited for (glFinish) and timed; the whole frame without waits. Median of %d frames.\n",
                    options.frames);
    for (const Size& size : options.sizes) reportSize(options, size);
    return 0;
}

}  // namespace vexa::bench
