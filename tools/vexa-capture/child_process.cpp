/*
 * Starts helper programs, optionally with pipes on their standard input and output, and turns the
 * way they end into an exit code or an error. A `ChildProcess` owns one process and its pipe ends:
 * it is registered for interrupt cleanup once started and unregistered when waited for. The
 * helpers at the end run a program to completion, one of them collecting its output.
 */
#include "tools/vexa-capture/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "tools/common/temporaries.h"
#include "tools/common/tool_error.h"

extern char** environ;

namespace vexa::capture {

namespace {

// Resetting to -1 makes a second close do nothing, so the explicit closes and the destructor can
// overlap.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::string cannotRunMessage(const std::string& program, const std::string& reason) {
    std::string message = "cannot run " + program + ": " + reason;
    // The Debian package only recommends ffmpeg (ffprobe comes with it): a missing one is
    // an ordinary situation, so say what to do.
    if (program == "ffmpeg" || program == "ffprobe")
        message += " (videos need ffmpeg: install it, or write PNGs with --frames-dir)";
    return message;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const ChildOptions& options) {
    // A write to a pipe whose reader has died must fail with EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The pointers handed to the new process point into these strings, so every string must be in
    // place before the first pointer is taken; the environment below follows the same rule.
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares the name together with its '=': an added "PATH=/opt" replaces "PATH=/bin" after
        // matching 5 characters, but leaves "PATHS=1" alone. Added entries must have the form
        // NAME=value.
        for (const std::string& added : options.environment)
            replaced = replaced || entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const std::string& added : options.environment) envStore.push_back(added);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if ((options.pipeStdin && ::pipe2(in, O_CLOEXEC) != 0) || (options.pipeStdout && ::pipe2(out, O_CLOEXEC) != 0)) {
        closeFd(in[0]), closeFd(in[1]);
        throw tools::failure(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 stay open across exec, while the original pipe ends carry O_CLOEXEC
    // and close, so the child keeps only descriptors 0 and 1.
    if (options.pipeStdin) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (options.pipeStdout) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Returns the error number instead of setting errno, hence `strerror(rc)` below.
    const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends: holding the write end of stdout would keep its own
    // reads from ever seeing the end of the output.
    closeFd(in[0]);
    closeFd(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    if (rc != 0) {
        closeFd(stdin_);
        closeFd(stdout_);
        pid_ = -1;
        throw tools::failure(cannotRunMessage(args[0], std::strerror(rc)));
    }
    // Interrupted, the program stops it before it removes the files it may be writing.
    tools::registerChildProcess(pid_, options.cleansUpOnSigterm);
}

// Closing the pipes before waiting matters: a child reading stdin sees its end, and one blocked on
// a full stdout pipe gets a write error instead of blocking forever.
ChildProcess::~ChildProcess() {
    closeStdin();
    closeStdout();
    if (pid_ > 0) wait();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

// A process already held is waited for first, so this can block; `other` is left with no process
// and no pipes.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        closeStdin();
        closeStdout();
        if (pid_ > 0) wait();
        pid_ = std::exchange(other.pid_, -1);
        stdin_ = std::exchange(other.stdin_, -1);
        stdout_ = std::exchange(other.stdout_, -1);
    }
    return *this;
}

void ChildProcess::closeStdin() { closeFd(stdin_); }
void ChildProcess::closeStdout() { closeFd(stdout_); }

// Only asks the process to end; `wait` is still needed to collect it. The guard matters because
// `kill` with -1 would signal every process it may reach.
void ChildProcess::terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

// Gives the exit code, or 128 plus the signal number, so a child ended by SIGKILL (9) yields 137.
// Clearing `pid_` keeps the destructor from waiting again.
int ChildProcess::wait() {
    int status = 0;
    pid_t got;
    do got = ::waitpid(pid_, &status, 0);
    while (got < 0 && errno == EINTR);
    tools::unregisterChildProcess(pid_);
    pid_ = -1;
    status_ = got < 0 ? 0xff00 : status;  // lost sight of: as an exit code 255
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

// Reads the status stored by `wait`, so it has meaning only after that call.
std::string ChildProcess::endMessage(const std::string& who) const {
    if (WIFSIGNALED(status_))
        return who + " was ended by signal " + std::to_string(WTERMSIG(status_)) + " (" + strsignal(WTERMSIG(status_)) +
               ")";
    return who + " failed with exit code " + std::to_string(WEXITSTATUS(status_)) + " (see its message above)";
}

namespace {

void checkExit(const ChildProcess& child, int code, const std::string& program, const std::string& what) {
    // 127 is the usual code for a command that could not be found, so it gets the same message as
    // a failed start.
    if (code == 127) throw tools::failure(cannotRunMessage(program, "not found"));
    if (code != 0) throw tools::failure(what + ": " + child.endMessage(program));
}

}  // namespace

void runToEnd(const std::vector<std::string>& args, const std::string& what) {
    ChildProcess child(args);
    const int code = child.wait();
    checkExit(child, code, args[0], what);
}

// Reads until the output ends and only then waits; waiting first could hang once the child had
// filled the pipe.
std::string outputOf(const std::vector<std::string>& args, const std::string& what) {
    ChildOptions options;
    options.pipeStdout = true;
    ChildProcess child(args, options);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(child.stdoutPipe(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    child.closeStdout();
    const int code = child.wait();
    checkExit(child, code, args[0], what);
    return text;
}

}  // namespace vexa::capture
