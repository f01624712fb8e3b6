// Where the tools' outputs go: what an existing path becomes, standard output, full disks.
// vexa-song's routing graph (info --dot) stands for every output; the tools share one helper.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "tool_runner.h"

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;

// Sends vexa-song's output to different kinds of path and checks the exit code, the bytes that
// arrive and what remains in the folder. Most tests write the routing graph, read it back with
// text() and recognise it with startsWithGraph(); a few render a very short WAV instead. Each test
// works in a TempDir of its own, so a stray temporary shows up in its listing. The last test
// plants leftover part files and checks which of them a run clears away.
std::string text(const std::string& path) {
    const auto bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test;
// empty text gives false.
bool startsWithGraph(const std::string& s) { return s.rfind("digraph song {", 0) == 0; }

TEST(OutputFile, WhatAnExistingPathBecomes) {
    // make prepares the path "out" in a fresh folder, the tool then writes to it, and check looks
    // at the result.
    struct Case {
        const char* name;
        std::function<bool(TempDir&)> make;  // false: the case cannot be set up here
        std::function<void(TempDir&, const RunResult&)> check;
    };
    const Case cases[] = {
        {"a new file", [](TempDir&) { return true; },
         [](TempDir& d, const RunResult& r) {
             EXPECT_EQ(r.exitCode, 0);
             EXPECT_TRUE(startsWithGraph(text(d.file("out"))));
         }},
        {"an existing file is replaced",
         [](TempDir& d) {
             // The old bytes do not begin like a graph, so a file left untouched fails the check.
             writeBytes(d.file("out"), {'o', 'l', 'd'});
             return true;
         },
         [](TempDir& d, const RunResult& r) {
             EXPECT_EQ(r.exitCode, 0);
             EXPECT_TRUE(startsWithGraph(text(d.file("out"))));
         }},
        {"a link's target is replaced, the link stays",
         [](TempDir& d) {
             writeBytes(d.file("target"), {'o', 'l', 'd'});
             // The link's target is relative, so it resolves within the link's own folder.
             fs::create_symlink("target", d.file("out"));
             return true;
         },
         [](TempDir& d, const RunResult& r) {
             EXPECT_EQ(r.exitCode, 0);
             EXPECT_TRUE(fs::is_symlink(d.file("out")));
             EXPECT_TRUE(startsWithGraph(text(d.file("target"))));
         }},
        {"a dangling link's target is made",
         [](TempDir& d) {
             fs::create_symlink("target", d.file("out"));
             return true;
         },
         [](TempDir& d, const RunResult& r) {
             EXPECT_EQ(r.exitCode, 0);
             EXPECT_TRUE(fs::is_symlink(d.file("out")));
             EXPECT_TRUE(startsWithGraph(text(d.file("target"))));
         }},
        {"a character device receives the bytes and stays a device",
         [](TempDir& d) { return ::mknod(d.file("out").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },  // /dev/null's
         [](TempDir& d, const RunResult& r) {
             // Bytes sent to a null device cannot be read back, so only success and the file type
             // are checked.
             EXPECT_EQ(r.exitCode, 0);
             EXPECT_TRUE(fs::is_character_file(d.file("out")));
         }},
        {"a folder is refused", [](TempDir& d) { return fs::create_directory(d.file("out")); },
         [](TempDir& d, const RunResult& r) {
             EXPECT_EQ(r.exitCode, 1);
             EXPECT_NE(r.output.find("cannot write " + d.file("out") + ": it is a folder"), std::string::npos);
             EXPECT_TRUE(fs::is_directory(d.file("out")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Making a device node needs privileges; without them this case is skipped and the others
        // still run.
        if (!c.make(dir)) {
            std::printf("skipped (needs root): %s\n", c.name);
            continue;
        }
        // The report on standard output is discarded, which leaves error messages in r.output.
        const RunResult r = runTool("vexa-song", "info --dot " + dir.file("out") + " > /dev/null");
        c.check(dir, r);
        // Applies to every case, the refused folder included: no temporary may outlast the run.
        for (const std::string& name : dir.entries()) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
    }
}

TEST(OutputFile, AFifoReceivesTheBytesAndStaysAFifo) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO waits for the other end, so the reader needs its own thread while the tool
    // writes. It reads until the writer closes.
    std::thread reader([&] { received = text(fifo); });
    const RunResult r = runTool("vexa-song", "info --dot " + fifo + " > /dev/null");
    // received belongs to the reader thread until this join, so it is examined only afterwards.
    reader.join();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(startsWithGraph(received));
}

TEST(OutputFile, DashIsStandardOutputForEveryOutput) {
    TempDir dir;
    // The report and the graph share standard output here; sed drops everything before the line
    // that opens the graph.
    const std::string graph = runTool("vexa-song", "info --dot - | sed -n '/^digraph/,$p'").output;
    EXPECT_TRUE(startsWithGraph(graph)) << graph;
    const RunResult wav = runTool("vexa-song",
                                  "render --frames 10 -o - 2>/dev/null | wc -c");  // progress goes to stderr
    // 10 frames of 2 channels at 2 bytes make 40 bytes, and 44 + 40 = 84; any progress text on
    // standard output would raise the count.
    EXPECT_EQ(wav.output, "84\n");  // a 44-byte header and 10 stereo 16-bit frames
    EXPECT_TRUE(dir.entries().empty());
    // The dash must not be taken as a file name in the working directory.
    EXPECT_FALSE(fs::exists("-"));
}

TEST(OutputFile, AFullDiskIsAFailure) {
    // Tries the report, the graph and the WAV, the last both as a named output and through
    // standard output.
    for (const char* arguments : {"info > /dev/full", "info --dot /dev/full > /dev/null",
                                  "render --frames 10 -o /dev/full", "render --frames 10 -o - > /dev/full"}) {
        const RunResult r = runTool("vexa-song", arguments);
        EXPECT_EQ(r.exitCode, 1) << arguments;
        EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << arguments << ": " << r.output;
    }
}

// A process id that is certainly not alive: a child that has ended and been waited for.
pid_t deadProcessId() {
    const pid_t pid = ::fork();
    // _exit skips exit handlers and stdio flushing, so the child cannot print the test's buffered
    // output a second time.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(OutputFile, APartLeftByAKilledRunIsRemovedByTheNextOneForThatOutput) {
    TempDir dir;
    const std::string dead = std::to_string(deadProcessId()), alive = std::to_string(::getpid());
    for (const std::string& name :
         std::vector<std::string>{"out.part-" + dead, "out.part-" + alive, "other.part-" + dead, "out.part-12x"})
        writeBytes(dir.file(name), {'x'});
    ASSERT_EQ(runTool("vexa-song", "info --dot " + dir.file("out") + " > /dev/null").exitCode, 0);
    auto names = dir.entries();
    std::sort(names.begin(), names.end());
    // Only out.part- with the dead id goes. The live id is this test's own process, "other" is a
    // different output, and 12x is not a process id.
    std::vector<std::string> expected{"other.part-" + dead, "out", "out.part-12x", "out.part-" + alive};
    std::sort(expected.begin(), expected.end());  // where the process ids sort depends on their digits
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace vexa::testing
