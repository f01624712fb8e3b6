// What live editing costs: a program reloaded and the next frame drawn with it, against the
// same frame without a reload, at 1280 x 720 on the headless device (the driver's shader
// cache off, so every compile is a first one, as after an edit); and a look at a watched
// folder in which nothing changed, the frame loop's whole cost of watching.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"
#include "platform/watch/folder_watcher.h"

namespace {

using namespace vexa;

constexpr std::uint32_t sceneTime = 28000;  // Scene 2 under title card 1: every program draws

struct Presentation {
    GraphicsDevice device;
    std::unique_ptr<StartupBuild> objects;
    std::unique_ptr<FrameComposition> composition;
};

Presentation* presentation() {
    static Presentation* p = nullptr;
    if (p == nullptr) {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        std::string error;
        p = new Presentation;
        if (!p->device.createHeadless(1280, 720, error)) {
            std::fprintf(stderr, "no headless device: %s\n", error.c_str());
            return nullptr;
        }
        p->objects = std::make_unique<StartupBuild>(p->device);
        p->objects->build(renderSizeFor(1280, 720));
        p->composition = std::make_unique<FrameComposition>(*p->objects);
        p->composition->warmUp();
    }
    return p->objects ? p : nullptr;
}

void frame(Presentation& p) {
    p.composition->compose(sceneTime);
    p.device.gpu()->finish();
}

void FrameWithoutReload(benchmark::State& state) {
    Presentation* p = presentation();
    if (p == nullptr) return state.SkipWithError("no headless device");
    frame(*p);
    for (auto _ : state) frame(*p);
}

// The program's text as saved after an edit: another text each time (the driver's cache is
// off, so the same text would be compiled in full anyway).
std::string edited(shaders::Program program, int round) {
    return std::string(shaders::text(program)) + "\n// edit " + std::to_string(round) + "\n";
}

void ReloadAndFrame(benchmark::State& state) {
    Presentation* p = presentation();
    if (p == nullptr) return state.SkipWithError("no headless device");
    const auto program = static_cast<shaders::Program>(state.range(0));
    state.SetLabel(shaders::row(program).name);
    frame(*p);
    int round = 0;
    std::string log;
    std::vector<std::string> dropped;
    for (auto _ : state) {
        const std::string text = edited(program, ++round);
        if (!p->objects->replaceProgram(program, text, log, dropped)) return state.SkipWithError(log.c_str());
        frame(*p);
    }
    p->objects->replaceProgram(program, shaders::text(program), log, dropped);
}

void LookAtAnUnchangedFolder(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    std::string error, name;
    auto watcher = platform::watchFolder(folder, error);
    if (!watcher) return state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(watcher->nextSaved(name));
}

}  // namespace

BENCHMARK(FrameWithoutReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ReloadAndFrame)
    ->DenseRange(0, static_cast<int>(shaders::programCount) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(LookAtAnUnchangedFolder)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
