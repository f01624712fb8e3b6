// --version on every program, and where the version text comes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tool_runner.h"
#include "version/program_version.h"

namespace vexa::testing {
namespace {

TEST(Version, EveryProgramPrintsItsNameAndTheBuildsVersion) {
    int found = 0;
    for (const char* program : {"vexa", "vexa-song", "vexa-capture", "vexa-inspect"}) {
        if (!std::filesystem::exists(binDir() + "/" + program)) continue;  // not part of this build
        ++found;
        const RunResult r = runTool(program, "--version");
        EXPECT_EQ(r.exitCode, 0) << program;
        EXPECT_EQ(r.output, std::string(program) + " " + versionText() + "\n");
    }
    EXPECT_GT(found, 0);
}

// The version and the help are output like any other: lost on a full disk, they are a failure.
TEST(Version, VersionAndHelpToAFullDiskAreARunTimeFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* program : {"vexa", "vexa-song", "vexa-capture", "vexa-inspect"}) {
        if (!std::filesystem::exists(binDir() + "/" + program)) continue;
        for (const char* option : {"--version", "--help"}) {
            const RunResult r = runTool(program, std::string(option) + " > /dev/full");
            EXPECT_EQ(r.exitCode, 1) << program << " " << option;
            EXPECT_EQ(r.output, std::string(program) + ": cannot write to standard output: No space left on device\n");
        }
    }
}

// Runs the version script on `source` and returns the text it wrote.
std::string versionFor(const std::filesystem::path& source, const TempDir& dir) {
    const std::string out = dir.file("generated");
    const RunResult r = runCommand(std::string("'") + CMAKE_COMMAND + "' -DSOURCE_DIR='" + source.string() +
                                   "' -DOUTPUT_DIR='" + out +
                                   "' -DVERSION=2.3.4 -DGIT=git -P '" VEXA_SOURCE_DIR "/cmake/WriteVersion.cmake'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(out + "/version_info.cpp");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t open = text.find("return \"");
    if (open == std::string::npos) return "(none)";
    return text.substr(open + 8, text.find('"', open + 8) - open - 8);
}

TEST(Version, CommitOfTheSourceTreesOwnCheckoutOrTheReleaseVersionAlone) {
    if (runCommand("git --version").exitCode != 0) GTEST_SKIP() << "no git";
    TempDir dir;
    const std::filesystem::path repo = dir.file("repo"), unpacked = repo / "unpacked", plain = dir.file("plain");
    std::filesystem::create_directories(unpacked);
    std::filesystem::create_directories(plain);
    std::ofstream(repo / "file") << "one\n";
    const std::string git = "git -C '" + repo.string() + "' -c user.name=t -c user.email=t@t ";
    ASSERT_EQ(runCommand(git + "init -q && " + git + "add file && " + git + "commit -q -m one").exitCode, 0);
    const std::string commit = runCommand(git + "rev-parse --short HEAD").output;

    EXPECT_EQ(versionFor(plain, dir), "2.3.4");
    EXPECT_EQ(versionFor(repo, dir), "2.3.4 (" + commit.substr(0, commit.size() - 1) + ")");
    // A source archive unpacked inside some other checkout has no commit of its own.
    EXPECT_EQ(versionFor(unpacked, dir), "2.3.4");
    std::ofstream(repo / "file") << "two\n";
    EXPECT_EQ(versionFor(repo, dir), "2.3.4 (" + commit.substr(0, commit.size() - 1) + "-dirty)");
}

}  // namespace
}  // namespace vexa::testing
