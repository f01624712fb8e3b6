// vexa-capture: the presentation rendered offline at fixed times, to a video with its
// soundtrack (through ffmpeg) or to numbered PNGs. The same command gives the same frames,
// however many renderer processes share the work and on however many machines.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tools/common/output_file.h"
#include "tools/common/progress.h"
#include "tools/common/temporaries.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-capture/capture_options.h"
#include "tools/vexa-capture/capture_sources.h"
#include "tools/vexa-capture/chunk_renderer.h"
#include "tools/vexa-capture/ffmpeg_encoder.h"
#include "tools/vexa-capture/frame_schedule.h"
#include "tools/vexa-capture/render_pool.h"
#include "tools/vexa-capture/soundtrack.h"
#include "version/program_version.h"

namespace {

using namespace vexa;
using namespace vexa::capture;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int coreCount() {
    cpu_set_t set;
    // The affinity mask holds the cores this process may run on, which can be fewer than the
    // machine has. The count of online cores serves only when the mask cannot be read, and the
    // lower bound of 1 covers a sysconf that fails with -1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}

// The chunk videos, the soundtrack and the list of parts of one capture, in the run's
// temporary folder, each registered so that an interrupt removes it.
class Scratch {
public:
    // The default empty range registers no chunk files, which suits a join of existing parts: it
    // needs just the soundtrack and the list.
    explicit Scratch(FrameRange chunks = {0, 0}) : folder_(tools::runTemporaryFolder()) {
        for (std::int64_t c = chunks.begin; c < chunks.end; ++c) chunks_.emplace_back(chunkPath(folder_, c));
    }
    const std::string& folder() const { return folder_; }
    // The paths come in ascending chunk order, the order in which joinVideos puts them together.
    std::vector<std::string> chunkFiles() const {
        std::vector<std::string> files;
        for (const tools::TemporaryPath& chunk : chunks_) files.push_back(chunk.path());
        return files;
    }
    const std::string& soundtrack() const { return soundtrack_.path(); }
    const std::string& partList() const { return partList_.path(); }

private:
    // Members are initialised in the order they are declared, and soundtrack_ and partList_ build
    // their paths from folder_, so it must stay above them.
    std::string folder_;
    std::vector<tools::TemporaryPath> chunks_;
    tools::TemporaryPath soundtrack_{folder_ + "/soundtrack.wav"};
    tools::TemporaryPath partList_{folder_ + "/parts.txt"};
};

// The soundtrack renders on a thread of its own while the frames render; a failure of it (a
// full disk) stops the frames at the next check.
class SoundtrackThread {
public:
    // The lambda holds its own copies of the path and settings, so the thread does not depend on
    // how long the caller's arguments live.
    SoundtrackThread(std::string path, const CaptureSettings& settings)
        : thread_([this, path, settings] {
              // An exception that left the thread's function would end the whole program, so it is
              // kept for wait() to throw on the calling thread.
              try {
                  writeSoundtrack(path, settings);
              } catch (...) {
                  error_ = std::current_exception();
                  // Set after error_, so whoever sees the flag joins a thread that is about to end
                  // and finds the exception stored.
                  failed_ = true;
              }
          }) {}
    ~SoundtrackThread() {
        // Destroying a std::thread that has not been joined ends the program. This join matters
        // when rendering throws and wait() is never reached; it lasts until the soundtrack has
        // ended.
        if (thread_.joinable()) thread_.join();
    }
    // Throws the soundtrack's failure once it has failed; may be called while it renders.
    void check() {
        if (failed_) wait();
    }
    void wait() {
        // error_ is read only after the join, when the thread can no longer write it. The
        // joinable() test lets wait() be called again, as happens when the destructor follows it.
        if (thread_.joinable()) thread_.join();
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::exception_ptr error_;
    std::atomic<bool> failed_{false};
    // Declared last on purpose: the thread starts as soon as this member is initialised, and it
    // writes to error_ and failed_, which must exist by then.
    std::thread thread_;
};

// Settles which chunks this run takes and how many renderers share them. Without segments it takes
// the whole schedule; with them, only the chosen run of chunks, and an empty run is refused
// because later steps need at least one chunk.
RenderJob renderJob(const CaptureOptions& o, const FrameSchedule& schedule) {
    RenderJob job;
    job.settings = o.settings;
    job.schedule = schedule;
    job.chunks = {0, schedule.chunkCount()};
    if (o.segments > 0) {
        job.chunks = segmentChunks(schedule.chunkCount(), o.segment, o.segments);
        if (job.chunks.size() == 0)
            throw tools::badInput("--segment: " + std::to_string(o.settings.fromMs) + ".." +
                                  std::to_string(o.settings.toMs) + " ms has " + std::to_string(schedule.chunkCount()) +
                                  " chunk(s) of " + std::to_string(schedule.chunkFrames()) + " frames, fewer than " +
                                  std::to_string(o.segments) + " segments");
    }
    // A software renderer scales well to about five threads; more processes with fewer
    // threads each get more frames out of the same cores.
    const int cores = coreCount();
    // Adding 2 before dividing by 5 rounds to the nearest whole number: 8 cores give 2 renderers,
    // 16 give 3, and 2 cores give 0, raised to 1. A count from the options takes precedence.
    job.jobs = o.jobs > 0 ? o.jobs : std::max(1, (cores + 2) / 5);
    // A renderer beyond the number of chunks would have nothing to do, so a capture of one chunk
    // runs as a single job.
    job.jobs = static_cast<int>(std::min<std::int64_t>(job.jobs, job.chunks.size()));
    // Three renderers on 16 cores get 5 threads each. A single job renders in this process, where
    // threadsPerJob is not read.
    if (job.jobs > 1) job.threadsPerJob = std::max(1, cores / job.jobs);
    return job;
}

// Measures from the start of the first chunk to the end of the last, because the final chunk of a
// schedule may be short. The range must not be empty: run() refuses a schedule without frames and
// renderJob() a segment without chunks.
std::int64_t framesIn(const FrameSchedule& schedule, FrameRange chunks) {
    return schedule.chunk(chunks.end - 1).end - schedule.chunk(chunks.begin).begin;
}

void render(
    const RenderJob& job, const std::string& label, const std::function<void()>& check = [] {}) {
    const std::int64_t frames = framesIn(job.schedule, job.chunks);
    std::fprintf(stderr, "%s: %lld frames at %ux%u, %d renderer(s)\n", tools::printable(label).c_str(),
                 static_cast<long long>(frames), job.settings.width, job.settings.height, job.jobs);
    const auto start = Clock::now();
    tools::Progress progress(label, frames);
    renderChunks(job, progress, check);
    progress.finish();
    const double seconds = secondsSince(start);
    // The lower bound keeps the division defined if the clock shows no time passed.
    std::fprintf(stderr, "%lld frames in %.1f s (%.1f fps)\n", static_cast<long long>(frames), seconds,
                 static_cast<double>(frames) / std::max(seconds, 1e-9));
}

void writePngs(const CaptureOptions& o, const FrameSchedule& schedule) {
    std::error_code error;
    // Makes missing parent folders too, and a folder that already exists is no error.
    std::filesystem::create_directories(o.framesDir, error);
    if (error) throw tools::failure("cannot make " + o.framesDir + ": " + error.message());
    RenderJob job = renderJob(o, schedule);
    job.output.framesDir = o.framesDir;
    render(job, "capturing into " + o.framesDir);
}

void writeVideo(const CaptureOptions& o, const FrameSchedule& schedule) {
    // Comes before the output and the scratch files because it can refuse the segment.
    RenderJob job = renderJob(o, schedule);
    tools::OutputFile output(o.output);
    const Scratch scratch(job.chunks);
    job.output.chunkDir = scratch.folder();
    if (o.segments > 0) {
        // A segment is video only: the join adds the soundtrack once for all segments.
        render(job,
               "capturing segment " + std::to_string(o.segment) + "/" + std::to_string(o.segments) + " to " + o.output);
        // The container is taken from the final name, since ffmpeg is given the temporary path to
        // write to.
        joinVideos(scratch.chunkFiles(), "", containerFor(o.output), scratch.partList(), output.temporaryPath());
    } else {
        // Declared after scratch, so on an exception it is destroyed first: the thread has stopped
        // writing the soundtrack before its temporary path goes.
        SoundtrackThread soundtrack(scratch.soundtrack(), o.settings);
        render(job, "capturing " + o.output, [&] { soundtrack.check(); });
        // The frames may be done before the soundtrack is. The join needs the complete file, and a
        // failure since the last check comes out here.
        soundtrack.wait();
        joinVideos(scratch.chunkFiles(), scratch.soundtrack(), containerFor(o.output), scratch.partList(),
                   output.temporaryPath());
    }
    // Reached only when rendering and joining have succeeded; an exception on the way leaves the
    // result uncommitted.
    output.commit();
}

void joinParts(const CaptureOptions& o, const FrameSchedule& schedule) {
    std::int64_t frames = 0;
    VideoFacts first;
    for (const std::string& part : o.joinParts) {
        const VideoFacts facts = probeVideo(part);
        // The total is still 0 at the first part, which makes that part the reference for the size
        // of the others.
        if (frames == 0) first = facts;
        if (facts.width != first.width || facts.height != first.height)
            throw tools::badInput("--join: " + part + " is " + std::to_string(facts.width) + "x" +
                                  std::to_string(facts.height) + ", the first part " + std::to_string(first.width) +
                                  "x" + std::to_string(first.height));
        frames += facts.frames;
    }
    // Parts from 0 to 10000 ms at 30 fps must add up to 300 frames. A missing part or different
    // settings show up here, before time is spent on a soundtrack of the wrong length.
    if (frames != schedule.frameCount())
        throw tools::badInput("--join: the parts hold " + std::to_string(frames) + " frames, " +
                              std::to_string(o.settings.fromMs) + ".." + std::to_string(o.settings.toMs) + " ms at " +
                              std::to_string(o.settings.fps) + " fps has " + std::to_string(schedule.frameCount()) +
                              " (give the settings of the segments)");
    tools::OutputFile output(o.output);
    const Scratch scratch;
    // No frames render during a join, so the soundtrack needs no thread of its own.
    writeSoundtrack(scratch.soundtrack(), o.settings);
    joinVideos(o.joinParts, scratch.soundtrack(), containerFor(o.output), scratch.partList(), output.temporaryPath());
    output.commit();
    std::fprintf(stderr, "joined %zu parts, %lld frames, into %s\n", o.joinParts.size(), static_cast<long long>(frames),
                 tools::printable(o.output).c_str());
}

int run(const CaptureOptions& o) {
    const CaptureSettings& s = o.settings;
    // A worker loads the sources itself when it builds its FrameCapture, and printing the schedule
    // needs none of them.
    if (!o.worker && !o.printSchedule) {
        // Files that are refused end the capture before anything is written.
        CaptureSources sources;
        loadSources(s, sources);
        checkPrograms(sources.programs);
        if (!s.programsDir.empty())
            std::fprintf(stderr, "programs from %s: %s\n", tools::printable(s.programsDir).c_str(),
                         sources.programs.fromFolderList().c_str());
    }
    const FrameSchedule schedule = scheduleFrames(s);
    if (schedule.frameCount() == 0)
        throw tools::badInput("no frame falls in " + std::to_string(s.fromMs) + ".." + std::to_string(s.toMs) +
                              " ms at " + std::to_string(s.fps) + " fps");
    // The two numbers go to standard output, while progress and messages use standard error, so a
    // script can read them alone.
    if (o.printSchedule) {
        // For scripts/capture-cluster.sh: the frames and the chunks it cuts into segments.
        std::printf("%lld %lld\n", static_cast<long long>(schedule.frameCount()),
                    static_cast<long long>(schedule.chunkCount()));
    } else if (o.worker) {
        // The chunk range and job count set here go unused in a worker: serveChunks() takes its
        // chunk numbers from standard input.
        RenderJob job = renderJob(o, schedule);
        job.output = {o.chunkDir, o.framesDir};
        serveChunks(job);
    } else if (!o.joinParts.empty()) {
        joinParts(o, schedule);
    } else if (!o.framesDir.empty()) {
        writePngs(o, schedule);
    } else {
        writeVideo(o, schedule);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before anything can create a temporary file or start a child process, so an
    // interrupt finds the cleanup in place.
    tools::installInterruptCleanup();
    if (vexa::printVersionIfAsked(argc, argv, "vexa-capture")) return vexa::exitAfterPrinting("vexa-capture");
    CaptureOptions options;
    std::string message;
    switch (parseCaptureOptions(argc, argv, options, message)) {
    case ParseOutcome::Help: std::fputs(message.c_str(), stdout); return vexa::exitAfterPrinting("vexa-capture");
    case ParseOutcome::BadInput: tools::printError("vexa-capture", message); return tools::kExitBadInput;
    case ParseOutcome::Run: break;
    }
    try {
        return run(options);
    } catch (const tools::ToolError& e) {
        // A located message already begins with the place in the file it concerns, so nullptr is
        // passed instead of the program's name.
        tools::printError(e.located() ? nullptr : "vexa-capture", e.what());
        return e.exitCode();
    } catch (const std::exception& e) {
        tools::printError("vexa-capture", e.what());
        return tools::kExitFailure;
    }
}
