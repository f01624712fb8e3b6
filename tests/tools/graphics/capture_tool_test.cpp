// vexa-capture run as a user would.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/graphics/capture_checks.h"
#include "tests/tools/tool_runner.h"

namespace vexa::test {
namespace {

using testing::readBytes;
using testing::runTool;
using testing::TempDir;

// Width and height from a PNG's header chunk.
void pngSize(const std::vector<std::uint8_t>& png, std::uint32_t& w, std::uint32_t& h) {
    // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then width and height of 4 each
    // make 24. A failed ASSERT returns from this helper alone; the caller goes on with w and h
    // unchanged, so it should start them at a value its own checks reject.
    ASSERT_GE(png.size(), 24u);
    ASSERT_EQ(png[1], 'P');
    // PNG stores integers with the high byte first: 320 is 00 00 01 40. The bytes are widened to
    // unsigned before the shift, so a high byte of 128 or more does not run into the sign bit of
    // an int.
    auto be32 = [&](std::size_t at) {
        return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 |
               png[at + 3];
    };
    w = be32(16);
    h = be32(20);
}

TEST(CaptureProgram, HelpListsTheOptions) {
    const auto r = runTool("vexa-capture", "--help");
    EXPECT_EQ(r.exitCode, 0);
    // The names are searched for as substrings, which leaves the wording and layout of the help
    // free to change.
    for (const char* option : {"-o", "--fps", "--size", "--from", "--to", "--frames-dir"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

TEST(CaptureProgram, BadInputGetsOneLineAndExitCode2AndWritesNothing) {
    // D stands for a path inside the case's own temporary folder and is filled in below. Besides
    // malformed values the list holds two outputs at once, no output at all, an empty range (5000
    // to 5000) and an odd width for a video.
    const std::vector<std::string> bad = {
        "--frames-dir D --fps 0",
        "--frames-dir D --fps abc",
        "--frames-dir D --size 320",
        "--frames-dir D --size 15x15",
        "--frames-dir D --size 320x180x2",
        "-o D/out.avi",
        "-o D/out.mp4 --frames-dir D",
        "--size 320x180",
        "--frames-dir D --from 5000 --to 5000",
        "--frames-dir D --to 200000",
        "--frames-dir D --bogus",
        "-o D/out.mp4 --size 321x180",
        "--frames-dir D --from 1 --to 2",  // no frame at 30 fps falls in 1..2 ms
        "--frames-dir D --jobs 0x10",
        "--frames-dir D --jobs ' 5'",
        "--frames-dir D --fps 1e3",
    };
    for (std::string args : bad) {
        TempDir dir;
        // Each pass replaces the next D that follows a space, so a case with two outputs gets both
        // paths. The loop ends because the inserted text has no space before a capital D; a
        // temporary path containing one would keep it running forever.
        for (std::size_t at; (at = args.find(" D")) != std::string::npos;) args.replace(at, 2, " " + dir.file("d"));
        const auto r = runTool("vexa-capture", args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        // rfind with start position 0 can match at the very beginning only, so this is a "starts
        // with" test.
        EXPECT_EQ(r.output.rfind("vexa-capture: ", 0), 0u) << r.output;
        // The first newline must also be the last character, which means exactly one line. Empty
        // output would satisfy this too, as npos equals 0 - 1, but it fails the prefix check
        // above.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.file("d"))) << args;
    }
}

// A timeline, song or program file that is refused ends the capture with its place, before
// anything is written.
TEST(CaptureProgram, FilesInPlaceOfTheCompiledInOnesAreCheckedFirst) {
    TempDir dir;
    auto write = [&](const std::string& name, const std::string& text) {
        std::FILE* f = std::fopen(dir.file(name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    // The folder has to exist before the write into it, because fopen creates files but no
    // folders.
    std::filesystem::create_directories(dir.file("programs"));
    write("programs/output.hlsl", "float4 ps_main() : SV_Target0 { return float4(1, 0, 0, 1) }\n");
    write("timeline.txt", "fade from=0 to=10\nscene 8 from=10 to=20\n");
    write("song.txt", "song oops\n");
    struct Case {
        std::string args, message;
    };
    // Each message is matched as the start of the output. Those for the program and the song stop
    // after the place, leaving the rest of the text open.
    const Case cases[] = {
        {"--programs " + dir.file("programs"), dir.file("programs/output.hlsl") + ":1:"},
        {"--timeline " + dir.file("timeline.txt"), dir.file("timeline.txt") + ":2:7: unknown scene '8' (1 to 7)"},
        {"--song " + dir.file("song.txt"), dir.file("song.txt") + ":1:6: "},
        {"--programs " + dir.file("nowhere"), dir.file("nowhere") + ": not a folder"},
    };
    for (const Case& c : cases) {
        const auto r = runTool("vexa-capture", "-o " + dir.file("out.mp4") + " --size 320x180 --to 100 " + c.args);
        if (r.output.find("no graphics device") != std::string::npos) GTEST_SKIP() << r.output;
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.rfind(c.message, 0), 0u) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.mp4"))) << c.args;
    }
}

TEST(CaptureProgram, FramesArePngsAtFixedTimesAndTheSameRunGivesTheSameFrames) {
    TempDir dir;
    // At 30 fps frame 300 is at 10000 ms and frame 302 at 10066.7 ms, just before the end at
    // 10067; frame 303 at 10100 ms is outside.
    const std::string args = " --size 320x180 --fps 30 --from 10000 --to 10067";
    const auto first = runTool("vexa-capture", "--frames-dir " + dir.file("a") + args);
    // The skip has to come before the exit code is asserted, or a machine without a graphics
    // device would report a failure.
    if (!captureWorks(first)) GTEST_SKIP() << first.output;
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // 10000, 10033 and 10066 ms are frames 300 to 302.
    const std::vector<std::string> names = {"frame_000300.png", "frame_000301.png", "frame_000302.png"};
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("a"))) found.push_back(e.path().filename());
    // A directory iterator gives entries in no particular order, so they are sorted before the
    // comparison.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names);
    std::uint32_t w = 0, h = 0;
    pngSize(readBytes(dir.file("a/" + names[0])), w, h);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 180u);

    // The second run writes to a folder of its own and the files are compared byte for byte, so
    // neither the rendering nor the PNG encoding may depend on the run, for example through a time
    // stamp.
    const auto second = runTool("vexa-capture", "--frames-dir " + dir.file("b") + args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    for (const std::string& name : names)
        EXPECT_EQ(readBytes(dir.file("a/" + name)), readBytes(dir.file("b/" + name))) << name;
}

TEST(CaptureProgram, AVideoHasTheFramesAndTheSoundtrack) {
    if (!haveProgram("ffmpeg") || !haveProgram("ffprobe")) GTEST_SKIP() << "no ffmpeg";
    TempDir dir;
    const std::string out = dir.file("clip.mp4");
    // Frames 600 at 20000 ms and 601 at 20033.3 ms fall in this range, hence nb_frames=2 below.
    const auto r = runTool("vexa-capture", "-o " + out + " --size 320x180 --fps 30 --from 20000 --to 20034");
    if (!captureWorks(r)) GTEST_SKIP() << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.mp4"});  // no temporary file left
    const auto probe = testing::runCommand(
        "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,nb_frames "
        "-of compact=p=0 " +
        out);
    // ffprobe prints the fields in its own order, not in the order asked for: codec_name comes
    // before codec_type.
    EXPECT_NE(probe.output.find("codec_name=h264|codec_type=video|width=320|height=180|nb_frames=2"), std::string::npos)
        << probe.output;
    EXPECT_NE(probe.output.find("codec_name=aac|codec_type=audio"), std::string::npos) << probe.output;
}

TEST(CaptureProgram, AnOutputThatCannotBeWrittenIsARunTimeFailure) {
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
    TempDir dir;
    const auto r = runTool("vexa-capture", "-o " + dir.file("missing/clip.mp4") + " --size 320x180 --to 34");
    if (!captureWorks(r)) GTEST_SKIP() << r.output;
    // Exit code 1 tells a failure while running from the 2 given for bad arguments. The missing
    // folder must not be created along the way either.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// A soundtrack that cannot be written (its temporary folder on a full disk: a 1 MiB tmpfs in a
// mount namespace of the test's own) stops the capture at once, by one renderer or by
// several, instead of after the last frame; nothing is left behind.
TEST(CaptureProgram, ASoundtrackThatCannotBeWrittenStopsTheCaptureAtOnce) {
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
    // A trial run of the same kind of mount. It lives in the namespace of that one shell and is
    // gone when the shell ends, so the machine's own /mnt is not changed.
    if (testing::runCommand("unshare -m sh -c 'mount -t tmpfs -o size=1m tmpfs /mnt'").exitCode != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (unshare -m)";
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        TempDir dir;
        // The mount point must exist before the command runs. The tmpfs is visible inside the
        // namespace alone, so from here the folder still looks empty afterwards.
        std::filesystem::create_directories(dir.file("full"));
        // 40 s at 5 fps: 200 frames; the soundtrack alone is 7 MB.
        const auto r = testing::runCommand("unshare -m sh -c 'mount -t tmpfs -o size=1m tmpfs " + dir.file("full") +
                                           " && TMPDIR=" + dir.file("full") + " " + testing::binDir() +
                                           "/vexa-capture -o " + dir.file("clip.mp4") +
                                           " --size 160x90 --fps 5 --to 40000 --jobs " + jobs + "'");
        if (!captureWorks(r)) GTEST_SKIP() << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("soundtrack.wav: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
        // The closing summary would name all 200 frames; its absence shows that the capture
        // stopped early.
        EXPECT_EQ(r.output.find("200 frames in"), std::string::npos)
            << r.output;  // the render did not go on to its end
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"full"});
    }
}

// A renderer process or an encoder killed from outside is named with the signal that ended
// it (it had no chance to print a message of its own).
TEST(CaptureProgram, AKilledRendererOrEncoderIsNamedWithItsSignal) {
    if (!haveProgram("ffmpeg") || !haveProgram("pgrep")) GTEST_SKIP() << "no ffmpeg or pgrep";
    // `child` is handed to pgrep. For a renderer, -f matches the whole command line and -- keeps
    // --worker from being taken as an option of pgrep. The encoder's message starts with a space
    // because the words before it are left open.
    const struct {
        const char* target;
        const char* child;
        const char* message;
    } cases[] = {
        {"--frames-dir D/frames --jobs 2", "-f -- --worker", "vexa-capture: a renderer was ended by signal 9 (Killed)"},
        {"-o D/clip.mp4 --jobs 1", "ffmpeg", " was ended by signal 9 (Killed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        TempDir dir;
        std::string target = c.target;
        // One character is replaced, the D, so the slash after it stays.
        target.replace(target.find("D/"), 1, dir.file(""));
        // The shell starts the capture in the background and looks for its child up to 300 times,
        // 0.1 s apart, then kills it. `wait $p` comes last so that the exit code is the capture's.
        // If no child turned up, the kill has no target and the capture's own result still reaches
        // the check for a missing device.
        const auto r = testing::runCommand(testing::binDir() + "/vexa-capture " + target +
                                           " --size 160x90 --fps 5 --to 60000 & p=$!; "
                                           "for i in $(seq 300); do w=$(pgrep -P $p " +
                                           c.child +
                                           " | head -1); "
                                           "[ -n \"$w\" ] && break; sleep 0.1; done; sleep 0.5; kill -9 $w; wait $p");
        if (!captureWorks(r)) GTEST_SKIP() << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // A killed process left no message, so pointing the user to one would mislead.
        EXPECT_EQ(r.output.find("see its message above"), std::string::npos) << r.output;
    }
}

// ffmpeg is only recommended by the package: without it a video capture, by one renderer or
// by several, fails saying what to do and leaves nothing behind.
TEST(CaptureProgram, WithoutFfmpegAVideoFailsAndSaysWhatToDo) {
    for (const char* jobs : {"1", "2"}) {
        TempDir dir;
        // This empty folder becomes the whole PATH, so ffmpeg cannot be found even where it is
        // installed. The capture itself still starts because it is called by its path.
        std::filesystem::create_directories(dir.file("bin"));
        const auto r = testing::runCommand("PATH=" + dir.file("bin") + " " + testing::binDir() + "/vexa-capture -o " +
                                           dir.file("clip.mp4") + " --size 320x180 --to 34 --jobs " + jobs);
        if (!captureWorks(r)) GTEST_SKIP() << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("vexa-capture: cannot run ffmpeg"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("install it, or write PNGs with --frames-dir"), std::string::npos) << r.output;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"bin"}) << jobs;
    }
}

// Interrupted, a capture removes its temporaries (the chunks and the soundtrack in its run
// folder, the video's OUT.part-PID, a PNG being written), stops its renderers and ffmpeg and
// ends with 128 + the signal.
TEST(CaptureProgram, SignalsLeaveNoTemporaryBehind) {
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
    struct Case {
        int signal;
        bool video;
        int exitCode;
    };
    // SIGTERM is 15 and SIGINT is 2, so 128 + 15 = 143 and 128 + 2 = 130.
    for (const Case& c : {Case{SIGTERM, true, 143}, Case{SIGINT, false, 130}}) {
        SCOPED_TRACE(c.video ? "video" : "frames");
        // Output and temporaries get separate folders, so a leftover in either one can be told
        // apart.
        TempDir out, tmp;
        const std::vector<std::string> target = c.video ? std::vector<std::string>{"-o", out.file("clip.mp4")}
                                                        : std::vector<std::string>{"--frames-dir", out.file("")};
        // A minute of the presentation is long enough that the capture should still be at work
        // when the signal arrives.
        std::vector<std::string> args = {"--size", "320x180", "--from", "0", "--to", "60000"};
        args.insert(args.end(), target.begin(), target.end());
        const pid_t pid = testing::startTool("vexa-capture", args, {"TMPDIR=" + tmp.file("")});
        ASSERT_GT(pid, 0);
        // The video's chunks appear in the run folder with its first frames; the frames'
        // folder gets its first PNG.
        auto started = [&] {
            if (!c.video) return !out.entries().empty();
            // With an error code, a folder that cannot be opened gives an empty iteration, not an
            // exception, and counts as not started yet.
            std::error_code ignored;
            // The search is recursive because the chunks lie in the run folder, one level or more
            // below TMPDIR.
            for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.file(""), ignored))
                if (e.path().filename().string().rfind("chunk-", 0) == 0) return true;
            return false;
        };
        if (!testing::waitUntil(started, 60)) {
            testing::waitForExit(pid, 0);
            GTEST_SKIP() << "the capture did not start (no graphics device?)";
        }
        ::kill(pid, c.signal);
        EXPECT_EQ(testing::waitForExit(pid), c.exitCode);
        // Finished PNGs may stay after an interrupted run of frames, so here just the partial
        // names are ruled out; a video must leave nothing at all.
        for (const std::string& name : out.entries()) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
        if (c.video) {
            EXPECT_TRUE(out.entries().empty());
        }
        EXPECT_TRUE(tmp.entries().empty());
    }
}

}  // namespace
}  // namespace vexa::test
