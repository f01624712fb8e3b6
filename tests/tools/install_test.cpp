// The installed programs run on their own: installed into a scratch prefix and run with the
// source and build trees hidden (a private mount namespace lays empty folders over them),
// so nothing may reach back into either.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tool_runner.h"

namespace vexa::testing {
namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

TEST(Install, TheInstalledProgramsRunWithTheSourceAndBuildTreesHidden) {
    if (runCommand("unshare --user --map-root-user --mount true").exitCode != 0)
        GTEST_SKIP() << "no private mount namespaces here";
    TempDir dir;
    const std::string prefix = dir.file("prefix");
    const RunResult install = runCommand(shellQuoted(CMAKE_COMMAND) + " --install " + shellQuoted(VEXA_BUILD_DIR) +
                                         " --prefix " + shellQuoted(prefix));
    ASSERT_EQ(install.exitCode, 0) << install.output;
    for (const char* file :
         {"bin/vexa-song", "share/doc/vexa/README.md", "share/doc/vexa/CHANGELOG.md",
          "share/doc/vexa/docs/song-format.md", "share/doc/vexa/copyright", "share/doc/vexa/changelog.gz",
          "share/man/man1/vexa-song.1.gz", "share/bash-completion/completions/vexa-song"})
        EXPECT_TRUE(std::filesystem::exists(prefix + "/" + file)) << file;

    const std::string bin = prefix + "/bin/";
    const std::string source = VEXA_SOURCE_DIR, build = VEXA_BUILD_DIR;
    // The leak suppressions live in the source tree: a copy is used once it is hidden (the
    // options otherwise as VEXA_LEAK_CHECKS in cmake/VexaHelpers.cmake).
    std::string script =
        "set -ex\ncd " + shellQuoted(dir.file("")) + "\n" + "cp " +
        shellQuoted(source + "/tests/leak-suppressions.txt") + " .\n" +
        "export LSAN_OPTIONS=suppressions=$PWD/leak-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0\n" +
        "mount -t tmpfs none " + shellQuoted(build) + "\n" +  // the build may lie inside the source
        "mount -t tmpfs none " + shellQuoted(source) + "\n" + "test ! -e " + shellQuoted(source + "/CMakeLists.txt") +
        "\n" + bin + "vexa-song --version\n" + bin + "vexa-song render -o song.wav --seconds 0.5\n";
    // The graphics programs are part of the build when the graphics layers are.
    if (std::filesystem::exists(bin + "vexa-inspect")) script += bin + "vexa-inspect card 1 -o card.png\n";
    if (std::filesystem::exists(bin + "vexa-capture")) {
        script += bin + "vexa-capture --frames-dir frames --size 64x36 --fps 10 --from 1000 --to 1100\n";
        // The installed cluster script finds the vexa-capture beside it: it gets as far as
        // asking the (here unreachable) host for its version.
        if (runCommand("command -v parallel").exitCode == 0)
            script +=
                "{ " + bin +
                "vexa-capture-cluster --hosts nohost --ssh false -o c.mp4 2>&1 || true; } | grep 'version fails on nohost'\n";
    }
    writeText(dir.file("run.sh"), script);
    const RunResult run = runCommand("unshare --user --map-root-user --mount sh " + shellQuoted(dir.file("run.sh")));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GT(std::filesystem::file_size(dir.file("song.wav")), 44100u * 2);
    if (std::filesystem::exists(bin + "vexa-inspect")) {
        EXPECT_TRUE(std::filesystem::exists(dir.file("card.png")));
    }
    if (std::filesystem::exists(bin + "vexa-capture")) {
        EXPECT_TRUE(std::filesystem::exists(dir.file("frames/frame_000010.png"))) << run.output;
    }
}

}  // namespace
}  // namespace vexa::testing
