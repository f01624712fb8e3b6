#pragma once
// Programs the capture runs (ffmpeg, ffprobe, its own renderer processes), started without
// a shell, with pipes to their standard input and output where asked for. While they run
// they are registered with tools/common/temporaries.h, so an interrupt stops them first.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vexa::capture {

struct ChildOptions {
    bool pipeStdin = false;                // the parent writes to `stdinPipe`
    bool pipeStdout = false;               // the parent reads from `stdoutPipe`
    std::vector<std::string> environment;  // NAME=VALUE entries added to the parent's
    bool cleansUpOnSigterm = false;        // one of our tools: an interrupt stops it with SIGTERM
};

class ChildProcess {
public:
    ChildProcess() = default;
    // Starts args[0] (looked up in PATH); throws ToolError when it cannot be started.
    ChildProcess(const std::vector<std::string>& args, const ChildOptions& options = {});
    ~ChildProcess();  // closes the pipes and waits
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    int stdinPipe() const { return stdin_; }
    int stdoutPipe() const { return stdout_; }
    void closeStdin();
    void closeStdout();
    bool running() const { return pid_ > 0; }
    void terminate();  // SIGTERM, when still running
    // Waits for the end; returns the exit code, or 128 + the signal that ended it. A missing
    // program shows as 127.
    int wait();
    // After wait(): "WHO was ended by signal 9 (Killed)", or "WHO failed with exit code N (see
    // its message above)" (our programs and ffmpeg say what went wrong before they exit).
    std::string endMessage(const std::string& who) const;

private:
    pid_t pid_ = -1;
    int status_ = 0;  // waitpid's, after wait()
    int stdin_ = -1, stdout_ = -1;
};

// "cannot run PROGRAM: REASON", with what to do when the program is ffmpeg or ffprobe.
std::string cannotRunMessage(const std::string& program, const std::string& reason);
// Runs a program to its end; throws ToolError naming `what` unless it exits with code 0 (for a
// program ended by a signal, the message names the signal).
void runToEnd(const std::vector<std::string>& args, const std::string& what);
// Runs a program and returns what it printed on standard output; throws like runToEnd.
std::string outputOf(const std::vector<std::string>& args, const std::string& what);

}  // namespace vexa::capture
