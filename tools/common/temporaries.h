#pragma once
// Temporary files that never outlive the run that made them.
//
// Every temporary a tool makes (an output's OUT.part-PID file, a soundtrack WAV, a segment of
// a parallel capture) is registered here while it exists. `installInterruptCleanup` makes
// SIGINT and SIGTERM remove every registered path, stop every registered child process, and
// end the program with exit code 130 (SIGINT) or 143 (SIGTERM). The signal handler only calls
// async-signal-safe functions (kill, waitpid, unlink, rmdir, _exit) on a fixed table, so it
// may run at any moment, on any thread.
//
// A SIGKILL cannot be caught; what it leaves behind carries the dead process's id in its name
// and a later run removes it:
//   - OUT.part-PID beside an output: removed by the next OutputFile for OUT (output_file.h);
//   - the run folder TMPDIR/vexa-tmp-PID-XXXXXX (`runTemporaryFolder`): removed, with its
//     contents, by the next run that asks for a run folder, when it is a folder of this user
//     (a link of that name is left alone, and never followed).
// Both are removed only when no process of that id is alive.
//
// Use from a tool:
//   installInterruptCleanup();                   // once, early in main
//   TemporaryPath part(runTemporaryFolder() + "/segment-3.mp4");   // registered
//   ... write part.path() ...; then rename it away and part.release(), or let it be removed.
//   registerChildProcess(pid) / unregisterChildProcess(pid) around a helper program whose
//   output is one of the temporaries (it is killed before the files are removed).
#include <sys/types.h>

#include <string>

namespace vexa::tools {

// Installs the SIGINT/SIGTERM handlers. Calling it again does nothing.
void installInterruptCleanup();

// A registered path, removed (as a file, or as an empty folder) when destroyed unless
// released. Registration happens before the file is made, so a signal in between only
// removes a path that does not exist yet.
class TemporaryPath {
public:
    TemporaryPath() = default;
    explicit TemporaryPath(std::string path, bool folder = false);
    ~TemporaryPath();
    TemporaryPath(TemporaryPath&& other) noexcept;
    TemporaryPath& operator=(TemporaryPath&& other) noexcept;
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    const std::string& path() const { return path_; }
    // Forgets the path without removing it (it was renamed to its final name).
    void release();
    // Removes the path now.
    void remove();

private:
    std::string path_;
    int slot_ = -1;
    bool folder_ = false;
};

// TMPDIR/vexa-tmp-PID-XXXXXX (TMPDIR defaults to /tmp), a new folder only this user can
// enter (mode 0700, a new name), made on first use and removed with its contents at exit or on
// SIGINT/SIGTERM. Stale run folders of dead processes are removed when it is made. Throws
// ToolError when it cannot be made.
const std::string& runTemporaryFolder();

// A helper process to stop (SIGKILL, then waited for) before the temporaries are removed.
// One that cleans up after itself on SIGTERM (another of our tools) gets SIGTERM instead,
// so that it removes its own temporaries and stops its own helpers before it ends.
void registerChildProcess(pid_t pid, bool cleansUpOnSigterm = false);
void unregisterChildProcess(pid_t pid);

// Whether `name` is NAME.part-PID of a process that is no longer alive (PID is returned).
bool isStalePartName(const std::string& name, const std::string& base);

}  // namespace vexa::tools
