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
#include "synth/sample_budget.h"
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
    int instrument = 0;  // 0: the full mix
    std::string path;
    // Written by the worker that renders the job and read by the progress loop, hence atomic. An
    // atomic cannot be moved, so the jobs are held by pointer.
    std::atomic<std::int64_t> done{0};
};

// Songs and samples held by the renderers working at once, at most (one always works).
constexpr std::uint64_t kStemsMemory = std::uint64_t{512} << 20;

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
    auto add = [&](int instrument, std::string path) {
        jobs.push_back(std::make_unique<Job>());
        jobs.back()->instrument = instrument;
        jobs.back()->path = std::move(path);
    };
    add(0, (std::filesystem::path(dir) / "mix.wav").string());
    if (!mixOutput.empty()) add(0, mixOutput);
    for (const StemPlan& stem : plan.stems)
        add(stem.instrument, (std::filesystem::path(dir) /
                              (twoDigits(stem.instrument) + "-" + named.slots[stem.instrument].name + ".wav"))
                                 .string());

    // Each file has a renderer of its own, made when its turn comes and freed when it is
    // written, so they render side by side and the bytes are those of a render on its own.
    // What is held at once depends on how many render together, never on how many stems
    // there are: as many as there are cores, fewer when the song's samples make one large.
    std::atomic<std::size_t> next{0};
    std::exception_ptr firstError;
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> finished{0};
    auto work = [&] {
        for (std::size_t k; !failed && (k = next++) < jobs.size();) {
            try {
                const int instrument = jobs[k]->instrument;
                synth::SongReadResult read = instrument == 0 ? synth::readSong(named.song.bytes)
                                                             : synth::readSong(stemSong(named.song, plan, instrument));
                synth::SongRenderer renderer(std::move(*read.song), platform::installedSampleServices());
                renderer.allocateBuffers();
                renderToWav(renderer, jobs[k]->path, frames, blockFrames, format,
                            [&, k](std::int64_t done) { jobs[k]->done = done; });
            } catch (...) {
                if (!failed.exchange(true)) firstError = std::current_exception();
            }
        }
        ++finished;
    };
    // A renderer holds its song, its samples and, per slot, a mix buffer and the device's own
    // (about half a MiB together: measured on a song of 104 unison synths).
    const std::uint64_t perRender =
        named.song.bytes.size() +
        2 * synth::sampleUse(named.song, platform::installedSampleServices().soundBank).total() +
        (std::uint64_t{512} << 10) * static_cast<std::uint64_t>(named.song.deviceCount);
    const std::size_t byMemory = std::max<std::uint64_t>(1, kStemsMemory / perRender);
    const std::size_t threads = std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(),
                                                                              byMemory),
                                                        1, jobs.size());
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    Progress progress("rendering " + std::to_string(jobs.size()) + " files into " + dir,
                      frames * static_cast<std::int64_t>(jobs.size()), {"audio frame", "frames/s"});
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
        if (stem.chain.size() > 1)
            std::printf(" through %s", names(named, {stem.chain.begin() + 1, stem.chain.end()}).c_str());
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
