// Cost of one presentation frame, composed and waited for, on the headless device: the
// flat fade colour, a scene entry (two scene renders, the sky, seven post-processing draws, the
// output draw) and a scene with its title card, at 1280 x 720 and 1920 x 1080; and the
// start-up build. On llvmpipe the time is the rasteriser's, so it scales with the size.
// `--passes` prints the cost of each pass instead (bench/app/pass_report.h), `--ladder` the
// cost and the picture of each step of the player's quality (bench/app/ladder_report.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench/app/ladder_report.h"
#include "bench/app/pass_report.h"
#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace {

using namespace vexa;

struct Presentation {
    GraphicsDevice device;
    std::unique_ptr<StartupBuild> objects;
    std::unique_ptr<FrameComposition> composition;
};

// One device per size, kept for the whole run (the GL driver dislikes context churn).
Presentation* presentationAt(std::uint32_t width, std::uint32_t height) {
    static Presentation* made[2] = {};
    Presentation*& p = made[width == 1920 ? 1 : 0];
    if (p == nullptr) {
        std::string error;
        p = new Presentation;
        if (!p->device.createHeadless(width, height, error)) {
            std::fprintf(stderr, "no headless device: %s\n", error.c_str());
            return nullptr;
        }
        p->objects = std::make_unique<StartupBuild>(p->device);
        p->objects->build(renderSizeFor(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)));
        p->composition = std::make_unique<FrameComposition>(*p->objects);
        p->composition->warmUp();
    }
    return p->objects ? p : nullptr;
}

void frameAt(benchmark::State& state, std::uint32_t t) {
    const auto width = static_cast<std::uint32_t>(state.range(0));
    Presentation* p = presentationAt(width, width * 9 / 16);
    if (p == nullptr) {
        state.SkipWithError("no headless device");
        return;
    }
    p->composition->compose(t);  // the first use of each program includes its JIT
    p->device.gpu()->finish();
    for (auto _ : state) {
        p->composition->compose(t);
        p->device.gpu()->finish();
    }
}

void FadeColourFrame(benchmark::State& state) { frameAt(state, 135000); }
void SceneFrame(benchmark::State& state) { frameAt(state, 45000); }          // Scene 3
void SceneWithCardFrame(benchmark::State& state) { frameAt(state, 28000); }  // Scene 2 + Title card 1

void StartupBuildAt720p(benchmark::State& state) {
    Presentation* p = presentationAt(1280, 720);
    if (p == nullptr) {
        state.SkipWithError("no headless device");
        return;
    }
    for (auto _ : state) {
        StartupBuild objects(p->device);
        objects.build(renderSizeFor(1280, 720));
        FrameComposition(objects).warmUp();
    }
}

BENCHMARK(FadeColourFrame)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneFrame)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneWithCardFrame)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartupBuildAt720p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--passes") == 0)
            return vexa::bench::runPassReport(argc, argv);
        else if (std::strcmp(argv[i], "--ladder") == 0)
            return vexa::bench::runLadderReport(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
