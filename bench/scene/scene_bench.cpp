// What one pass costs the CPU per scene (matrix composition, repeat jitter, effect calls),
// with a device that has no backend so no draw reaches a GPU; and what building a scene
// costs at start-up.
#include <benchmark/benchmark.h>

#include "content/scene_builders.h"
#include "gpu/effect.h"
#include "gpu/graphics_device.h"
#include "scene/sized_target.h"

namespace {

using namespace vexa;

GraphicsDevice& backendless() {
    static GraphicsDevice device;
    return device;
}

void renderPass(benchmark::State& state) {
    auto scene = buildScene(static_cast<int>(state.range(0)));
    Effect effect(backendless());
    const SizedTarget target(1920, 1080);
    scene->root->create(backendless(), nullptr);
    float progress = 0.0f;
    for (auto _ : state) {
        scene->root->render(progress, identityMatrix(), backendless(), &effect, target);
        progress = progress < 1.0f ? progress + 0.001f : 0.0f;
    }
    state.SetLabel(scene->title());
}
BENCHMARK(renderPass)->DenseRange(1, sceneCount);

void buildScenes(benchmark::State& state) {
    for (auto _ : state) {
        for (int n = 1; n <= sceneCount; ++n) benchmark::DoNotOptimize(buildScene(n));
    }
}
BENCHMARK(buildScenes)->Unit(benchmark::kMillisecond);

}  // namespace
