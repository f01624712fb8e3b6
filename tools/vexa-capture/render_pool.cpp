/*
 * Renders a job's chunks in this process or shares them among worker processes running the same
 * executable. The parent writes chunk numbers to a worker's standard input, one per line; the
 * worker answers on standard output with an f for each frame and a c for each chunk, and each c
 * brings it the next number. Closing its input tells a worker to complete its files and exit. In
 * both modes the check callback runs in the parent, and an exception from it ends the rendering.
 */
#include "tools/vexa-capture/render_pool.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tools/common/tool_error.h"
#include "tools/vexa-capture/child_process.h"

namespace vexa::capture {

namespace {

// False when the reader has gone.
bool tryWriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void writeAll(int fd, const std::string& text, const char* failure) {
    if (!tryWriteAll(fd, text)) throw tools::failure(failure);
}

std::vector<std::string> workerArguments(const RenderJob& job) {
    // The link names the running executable whatever the working directory or PATH, so parent and
    // workers are the same build.
    std::vector<std::string> args = {std::filesystem::read_symlink("/proc/self/exe").string(), "--worker"};
    // Workers compute the schedule again from these settings, so they must be passed on in full
    // for a chunk number to mean the same frames on both sides.
    const std::vector<std::string> settings = settingArguments(job.settings);
    args.insert(args.end(), settings.begin(), settings.end());
    if (job.output.framesDir.empty())
        args.insert(args.end(), {"--chunk-dir", job.output.chunkDir});
    else
        args.insert(args.end(), {"--frames-dir", job.output.framesDir});
    return args;
}

struct Worker {
    ChildProcess process;
    bool open = true;  // its standard output has not ended
};

void renderHere(const RenderJob& job, tools::Progress& progress, const std::function<void()>& check) {
    FrameCapture capture(job.settings);
    ChunkRenderer renderer(capture, job.schedule, job.output);
    std::int64_t done = 0;
    for (std::int64_t c = job.chunks.begin; c < job.chunks.end; ++c)
        renderer.render(c, [&] {
            progress.update(++done);
            check();
        });
    // The last chunk's encoder may still be writing; returning without this would let the join
    // read an incomplete file.
    renderer.finish();
}

void renderInWorkers(const RenderJob& job, tools::Progress& progress, const std::function<void()>& check) {
    ChildOptions options{true, true, {}, true};
    // Mesa's software renderer reads this variable for its thread count. A value already in the
    // environment is inherited by the workers and wins over the computed one.
    if (job.threadsPerJob > 0 && !std::getenv("LP_NUM_THREADS"))
        options.environment.push_back("LP_NUM_THREADS=" + std::to_string(job.threadsPerJob));
    const std::vector<std::string> args = workerArguments(job);
    std::vector<Worker> workers;
    std::int64_t next = job.chunks.begin, chunksDone = 0, framesDone = 0;
    // Only sends the signal; the waiting is done by each ChildProcess destructor as the exception
    // unwinds.
    auto stopAll = [&] {
        for (Worker& w : workers) w.process.terminate();
    };
    auto handOut = [&](Worker& w) {
        // With no chunks left, closing the pipe gives the worker an end of input, which makes it
        // leave its loop and finish.
        if (next >= job.chunks.end) return w.process.closeStdin();
        // A worker holds one chunk number at a time, so a faster one comes back sooner and takes
        // more of the chunks.
        if (tryWriteAll(w.process.stdinPipe(), std::to_string(next++) + "\n")) return;
        // It has ended: say how.
        w.process.closeStdin();
        w.process.closeStdout();
        w.process.wait();
        stopAll();
        throw tools::failure(w.process.endMessage("a renderer"));
    };
    for (int i = 0; i < job.jobs; ++i) {
        workers.push_back({ChildProcess(args, options)});
        handOut(workers.back());
    }
    for (std::size_t open = workers.size(); open > 0;) {
        std::vector<pollfd> fds;
        for (Worker& w : workers)
            if (w.open) fds.push_back({w.process.stdoutPipe(), POLLIN, 0});
        // The timeout makes check() run about ten times a second even while no renderer reports a
        // frame.
        const int ready = ::poll(fds.data(), fds.size(), 100);
        try {
            check();
        } catch (...) {
            stopAll();
            throw;
        }
        if (ready == 0) continue;
        if (ready < 0) {
            if (errno == EINTR) continue;
            stopAll();
            throw tools::failure("cannot wait for the renderers");
        }
        // fds has entries only for workers that were open at the poll, in the same order. A worker
        // closed during this pass has already used its entry, so f stays in step.
        std::size_t f = 0;
        for (Worker& w : workers) {
            if (!w.open) continue;
            const pollfd& p = fds[f++];
            // An ended worker may show up as POLLHUP without POLLIN; it must still be read to
            // reach the end of its output and be closed below.
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[256];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                // One read may return several reports at once, such as ffc. Each is a single byte,
                // so none can be split between two reads.
                for (ssize_t i = 0; i < n; ++i) {
                    if (buffer[i] == 'f') progress.update(++framesDone);
                    if (buffer[i] == 'c') ++chunksDone, handOut(w);
                }
                continue;
            }
            // The renderer has ended.
            w.open = false;
            --open;
            w.process.closeStdin();
            w.process.closeStdout();
            // A worker also exits after its last chunk, so the end of its output alone is no
            // failure; the exit code decides.
            if (w.process.wait() != 0) {
                stopAll();
                throw tools::failure(w.process.endMessage("a renderer"));
            }
        }
    }
    // Exit codes of 0 do not show that the chunks were all rendered, so the reports are counted
    // against the job.
    if (chunksDone != job.chunks.size()) throw tools::failure("the renderers ended before the last chunk");
}

}  // namespace

void renderChunks(const RenderJob& job, tools::Progress& progress, const std::function<void()>& check) {
    if (job.jobs <= 1)
        renderHere(job, progress, check);
    else
        renderInWorkers(job, progress, check);
}

void serveChunks(const RenderJob& job) {
    FrameCapture capture(job.settings);
    ChunkRenderer renderer(capture, job.schedule, job.output);
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of input is the normal way out. A last line without its newline is dropped, not
        // rendered.
        if (n <= 0) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        const std::int64_t chunk = std::strtoll(line.c_str(), nullptr, 10);
        line.clear();
        if (chunk < 0 || chunk >= job.schedule.chunkCount()) throw tools::failure("no chunk " + std::to_string(chunk));
        constexpr const char* lost = "the capture that started this renderer has gone";
        renderer.render(chunk, [&] { writeAll(1, "f", lost); });
        // Sent once the frames are rendered, though the chunk's file may still be finishing. The
        // parent learns that the files are complete from the exit code, after finish() below.
        writeAll(1, "c", lost);
    }
    renderer.finish();
}

}  // namespace vexa::capture
