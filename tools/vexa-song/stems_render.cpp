#include "tools/vexa-song/stems_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>
#include <vector>

#include "synth/device_types.h"
#include "synth/song_renderer.h"
#include "tools/common/progress.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/named_song.h"
#include "platform/samples/installed_samples.h"
#include "tools/vexa-song/song_wav.h"
#include "tools/vexa-song/stems.h"

namespace vexa::tools::song {

namespace {

struct Job {
    std::vector<std::uint8_t> blob;
    std::string path;
    std::atomic<std::int64_t> done{0};
};

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string names(const NamedSong& named, const std::vector<int>& slots) {
    std::string out;
    for (int s : slots) out += (out.empty() ? "" : ", ") + named.slots[s].name;
    return out;
}

}  // namespace

int renderStems(const std::string& songPath, const std::string& dir, const std::string& mixOutput, RenderLength length,
                int blockFrames, WavFormat format) {
    const NamedSong named = loadNamedSong(songPath);
    const std::int64_t frames = framesToRender(length, named.song);
    const StemsPlan plan = planStems(named.song);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) throw failure("cannot create " + dir + ": " + error.message());

    std::vector<std::unique_ptr<Job>> jobs;
    auto add = [&](std::vector<std::uint8_t> blob, std::string path) {
        jobs.push_back(std::make_unique<Job>());
        jobs.back()->blob = std::move(blob);
        jobs.back()->path = std::move(path);
    };
    add(named.song.bytes, (std::filesystem::path(dir) / "mix.wav").string());
    if (!mixOutput.empty()) add(named.song.bytes, mixOutput);
    for (const StemPlan& stem : plan.stems)
        add(stem.blob, (std::filesystem::path(dir) / (twoDigits(stem.instrument) + "-" + named.slots[stem.instrument].name + ".wav")).string());

    // Each file has a renderer of its own, so they render side by side; the bytes are those
    // of a render on its own.
    std::atomic<std::size_t> next{0};
    std::exception_ptr firstError;
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> finished{0};
    auto work = [&] {
        for (std::size_t k; !failed && (k = next++) < jobs.size();) {
            try {
                synth::SongRenderer renderer(std::move(*synth::readSong(jobs[k]->blob).song),
                                             platform::installedSampleServices());
                renderer.allocateBuffers();
                renderToWav(renderer, jobs[k]->path, frames, blockFrames, format,
                            [&, k](std::int64_t done) { jobs[k]->done = done; });
            } catch (...) {
                if (!failed.exchange(true)) firstError = std::current_exception();
            }
        }
        ++finished;
    };
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, jobs.size());
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    Progress progress("rendering " + std::to_string(jobs.size()) + " files into " + dir, frames * static_cast<std::int64_t>(jobs.size()),
                      {"audio frame", "frames/s"});
    for (;;) {
        std::int64_t done = 0;
        for (const auto& job : jobs) done += job->done;
        progress.update(done);
        if (finished == workers.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& t : workers) t.join();
    progress.finish();
    if (firstError) std::rethrow_exception(firstError);

    std::printf("%s: the full mix\n", jobs[0]->path.c_str());
    std::size_t k = mixOutput.empty() ? 1 : 2;
    for (const StemPlan& stem : plan.stems) {
        std::printf("%s: %s (%s)", jobs[k++]->path.c_str(), named.slots[stem.instrument].name.c_str(),
                    std::string(synth::findDeviceType(named.song.deviceTypes[stem.instrument])->name).c_str());
        if (stem.chain.size() > 1) std::printf(" through %s", names(named, {stem.chain.begin() + 1, stem.chain.end()}).c_str());
        std::printf("\n");
    }
    if (plan.sharedEffects.empty())
        std::printf("no effect is shared: the stems add up to the mix\n");
    else
        std::printf("shared effects, in no stem (each stem ends where it enters them): %s\n",
                    names(named, plan.sharedEffects).c_str());
    return 0;
}

}  // namespace vexa::tools::song
