// An interrupted vexa-song render leaves nothing behind: SIGINT and SIGTERM remove its
// temporaries at once, and what a SIGKILL leaves is removed by the next run.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "tool_runner.h"

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;

bool anyEntry(const TempDir& dir) { return !dir.entries().empty(); }

// The whole compiled-in song takes seconds: long enough to be interrupted mid-run.
struct Render {
    TempDir out, tmp;  // the output's folder and the program's TMPDIR
    pid_t pid;
    explicit Render(const std::string& output) {
        pid = startTool("vexa-song", {"render", "-o", output == "-" ? "-" : out.file(output)},
                        {"TMPDIR=" + tmp.file("")});
    }
    // Waits until the program has made its temporary (beside the output or in TMPDIR).
    bool started(const std::string& output) {
        return waitUntil([&] { return output == "-" ? anyEntry(tmp) : anyEntry(out); });
    }
};

TEST(Interrupt, SignalsRemoveEveryTemporaryAndSetTheExitCode) {
    struct Case {
        int signal;
        const char* output;
        int exitCode;
    };
    for (const Case& c : {Case{SIGINT, "song.wav", 130}, Case{SIGTERM, "song.wav", 143}, Case{SIGTERM, "-", 143}}) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " writing " + c.output);
        Render run(c.output);
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(run.started(c.output));
        ::kill(run.pid, c.signal);
        EXPECT_EQ(waitForExit(run.pid), c.exitCode);
        EXPECT_TRUE(run.out.entries().empty());
        EXPECT_TRUE(run.tmp.entries().empty());
    }
}

TEST(Interrupt, WhatAKillLeavesIsRemovedByTheNextRun) {
    Render killed("song.wav");
    ASSERT_TRUE(killed.started("song.wav"));
    Render killedToStandardOutput("-");
    ASSERT_TRUE(killedToStandardOutput.started("-"));
    for (pid_t pid : {killed.pid, killedToStandardOutput.pid}) {
        ::kill(pid, SIGKILL);
        waitForExit(pid);
    }
    ASSERT_FALSE(killed.out.entries().empty());
    ASSERT_FALSE(killedToStandardOutput.tmp.entries().empty());

    // The next render of the same output, and the next run that needs a temporary folder.
    EXPECT_EQ(runTool("vexa-song", "render --frames 10 -o " + killed.out.file("song.wav")).exitCode, 0);
    EXPECT_EQ(killed.out.entries(), std::vector<std::string>{"song.wav"});
    const RunResult next = runCommand("TMPDIR=" + killedToStandardOutput.tmp.file("") + " " + binDir() +
                                      "/vexa-song render --frames 10 -o - >/dev/null");
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_TRUE(killedToStandardOutput.tmp.entries().empty());
}

}  // namespace
}  // namespace vexa::testing
