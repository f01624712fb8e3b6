// Temporary paths someone else made in advance, at the names a tool will use: a link or a
// folder at the run folder's name in TMPDIR, a link at OUT.part-PID beside the output. None
// is followed, nothing is written into what they point to, and none is taken for the tool's
// own. (The program is started by a shell that plants the path with its own process id,
// $$, and then becomes the program.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tool_runner.h"

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;

// vexa-song render of a few frames to OUT (standard output goes through the run folder),
// started as `sh -c 'PLANT; exec vexa-song ...'` with TMPDIR set.
RunResult renderAfter(const std::string& plant, const std::string& tmp, const std::string& out) {
    return runCommand("TMPDIR=" + tmp + " sh -c '" + plant + "; exec " + binDir() +
                      "/vexa-song render --frames 2000 -o " + out + "' > /dev/null");
}

TEST(PlantedPaths, ALinkOrAFolderAtTheRunFolderNameIsNeitherFollowedNorTaken) {
    TempDir tmp, victim;
    writeBytes(victim.file("keep"), {'k'});
    // One link at this run's old-style name, one of a process that is gone (as a killed run
    // leaves a folder), and where the user is root, another user's folder of a gone process.
    ASSERT_EQ(::symlink(victim.file("").c_str(), tmp.file("vexa-tmp-999999999").c_str()), 0);
    ASSERT_EQ(::symlink(victim.file("").c_str(), tmp.file("vexa-tmp-999999998-AbC123").c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        fs::create_directory(tmp.file("vexa-tmp-999999997"));
        writeBytes(tmp.file("vexa-tmp-999999997/theirs"), {'t'});
        ASSERT_EQ(::chown(tmp.file("vexa-tmp-999999997").c_str(), 65534, 65534), 0);
    }
    const auto victimChanged = fs::last_write_time(victim.file(""));
    const RunResult r = renderAfter("ln -s " + victim.file("") + " \"$TMPDIR/vexa-tmp-$$\"", tmp.file(""), "-");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(victim.entries(), std::vector<std::string>{"keep"});
    EXPECT_EQ(fs::last_write_time(victim.file("")), victimChanged);  // no file was ever made there
    std::size_t links = 0;
    for (const auto& e : fs::directory_iterator(tmp.file(""))) {
        EXPECT_TRUE(e.is_symlink() || (root && e.path().filename() == "vexa-tmp-999999997")) << e.path();
        links += e.is_symlink();
    }
    EXPECT_EQ(links, 3u);  // the run's own folder is gone, the links are left as they were
    if (root) {
        EXPECT_TRUE(fs::exists(tmp.file("vexa-tmp-999999997/theirs")));
    }
}

TEST(PlantedPaths, ALinkAtTheOutputsTemporaryNameStopsTheOutputWithoutWritingThroughIt) {
    TempDir dir;
    writeBytes(dir.file("victim"), {'v'});
    const RunResult r = renderAfter("ln -s " + dir.file("victim") + " " + dir.file("out.wav") + ".part-$$",
                                    dir.file(""), dir.file("out.wav"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("is in the way"), std::string::npos) << r.output;
    EXPECT_EQ(readBytes(dir.file("victim")), std::vector<std::uint8_t>{'v'});
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));

    // A file of this user at that name is what a killed run of the same process id left: it
    // is replaced.
    const RunResult own = renderAfter("echo old > " + dir.file("mine.wav") + ".part-$$", dir.file(""),
                                      dir.file("mine.wav"));
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_GT(fs::file_size(dir.file("mine.wav")), 2000u);
}

}  // namespace
}  // namespace vexa::testing
