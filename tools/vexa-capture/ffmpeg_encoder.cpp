#include "tools/vexa-capture/ffmpeg_encoder.h"

#include <spawn.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "tools/common/temporaries.h"
#include "tools/common/tool_error.h"

extern char** environ;

namespace vexa::capture {
namespace {
// The Debian package only recommends ffmpeg, so a missing one is an ordinary situation.
constexpr const char* kInstallHint = " (videos need ffmpeg: install it, or write PNGs with --frames-dir)";
}  // namespace

std::string containerFor(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        return path.size() > n && path.compare(path.size() - n, n, suffix) == 0;
    };
    if (endsWith(".mp4")) return "mp4";
    if (endsWith(".mkv")) return "matroska";
    if (endsWith(".mov")) return "mov";
    return "";
}

FfmpegEncoder::~FfmpegEncoder() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        tools::unregisterChildProcess(pid_);
    }
}

void FfmpegEncoder::start(const VideoFormat& format, const std::string& audioPath, const std::string& outputPath) {
    // A write to a pipe whose reader has died must fail with EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string size = std::to_string(format.width) + "x" + std::to_string(format.height);
    const std::string rate = std::to_string(format.fps);
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", rate, "-i", "pipe:0",
        "-i", audioPath,
        "-map", "0:v", "-map", "1:a",
        "-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k",
        "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1",
        "-f", format.container, outputPath};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) throw tools::failure(std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // No interrupt between the start of ffmpeg and its registration: the handler must know
    // the process to stop. ffmpeg itself starts with the signals unblocked.
    sigset_t interrupts, previous;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int rc = ::posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
    if (rc == 0) tools::registerChildProcess(pid_);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        pid_ = -1;
        throw tools::failure(std::string("cannot run ffmpeg: ") + std::strerror(rc) + kInstallHint);
    }
    pipe_ = fds[1];
}

void FfmpegEncoder::writeFrame(const std::uint8_t* rgba, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = ::write(pipe_, rgba, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw tools::failure("ffmpeg stopped taking frames (see its message above)");
        rgba += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

void FfmpegEncoder::finish() {
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    const pid_t pid = pid_;
    pid_ = -1;
    const bool waited = ::waitpid(pid, &status, 0) == pid;
    tools::unregisterChildProcess(pid);
    if (!waited) throw tools::failure("lost track of ffmpeg");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // posix_spawnp reports a missing program only through the child's exit code 127.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) throw tools::failure(std::string("cannot run ffmpeg: not found") + kInstallHint);
        throw tools::failure("ffmpeg failed (see its message above)");
    }
}

}  // namespace vexa::capture
