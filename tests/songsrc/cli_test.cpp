// vexa-song compile, decompile, render and info on song source, through the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Runs the command line program as a child process and judges it by its exit code, its error text
// and the files it leaves behind. The function run sends standard error to a temporary file and
// reads it back into the result, while the tests pass files from one command to the next by path.
struct CliResult {
    int exitCode;
    std::string err;
};

const std::string kBin = VEXA_BIN_DIR "/vexa-song";

// Per-test names: ctest runs the tests of this file in parallel processes.
std::string tempPath(const std::string& name) {
    // The process id keeps other test runs on the machine off these files.
    return ::testing::TempDir() + "songsrc_cli_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// command reads it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that does not exist reads as empty, which the failed compile test relies on.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CliResult run(const std::string& args) {
    const std::string errPath = tempPath("stderr.txt");
    const int status = std::system((kBin + " " + args + " 2>" + errPath + " >/dev/null").c_str());
    // -1 lies outside the range of real exit codes and stands for an abnormal end.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(errPath)};
}

const char* kSong =
    "song\ntempo 103\ndevice lead unison\n  set unison=1 level1=200 wave1=1 resonance=20 release=10\n"
    "  pattern a 8\n    0: A-4\n  end\n  play a*2\nend\nroute lead -> master\n";

TEST(VexaSongCli, CompileDecompileRenderAndInfoTakeSource) {
    const std::string src = tempPath("a.song"), blob = tempPath("a.bin"), back = tempPath("b.song"),
                      blob2 = tempPath("b.bin"), wav = tempPath("a.wav");
    writeFile(src, kSong);
    ASSERT_EQ(run("compile " + src + " -o " + blob).exitCode, 0);
    ASSERT_EQ(run("decompile " + blob + " -o " + back).exitCode, 0);
    ASSERT_EQ(run("compile " + back + " -o " + blob2).exitCode, 0);
    EXPECT_EQ(readFile(blob), readFile(blob2));
    EXPECT_EQ(run("info " + src).exitCode, 0);
    EXPECT_EQ(run("render " + src + " -o " + wav + " --frames 1000").exitCode, 0);
    EXPECT_GT(readFile(wav).size(), 4000u);
}

TEST(VexaSongCli, SourceErrorsAreLocatedAndExitTwo) {
    const std::string src = tempPath("bad.song"), blob = tempPath("bad.bin");
    writeFile(src, "song\ndevice lead unison\n  set cutof=3\nend\n");
    const CliResult compile = run("compile " + src + " -o " + blob);
    EXPECT_EQ(compile.exitCode, 2);
    // Line and column count from 1: two spaces, `set` and a space put `cutof` at column 7.
    EXPECT_EQ(compile.err, src + ":3:7: unknown parameter 'cutof' for unison 'lead' (did you mean 'cutoff'?)\n");
    EXPECT_TRUE(readFile(blob).empty()) << "no output for a failed compile";
    const CliResult render = run("render " + src + " -o " + tempPath("bad.wav"));
    EXPECT_EQ(render.exitCode, 2);
    EXPECT_NE(render.err.find(src + ":3:7: unknown parameter"), std::string::npos) << render.err;
}

// Input with a zero byte is read as a blob by every command; when it opens as source does,
// each one gives the compiler's located reason, the same for all.
TEST(VexaSongCli, EveryCommandGivesOneVerdictOnASourceWithAZeroByte) {
    const std::string src = tempPath("zero.song");
    writeFile(src, std::string("song\ntempo 90 # a \0 in a comment\n", 32));
    const std::string expected =
        src + ":2:14: a zero byte (\\x00): song source holds none, and input that does is read as a blob\n";
    for (const std::string command : {"compile", "decompile", "render", "info"}) {
        const std::string output = command == "info" ? "" : " -o " + tempPath("zero.out");
        const CliResult r = run(command + " " + src + output);
        EXPECT_EQ(r.exitCode, 2) << command;
        EXPECT_EQ(r.err, expected) << command;
    }
}

}  // namespace
