// vexa run as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/tool_runner.h"

namespace vexa::test {
namespace {

using testing::runTool;

bool haveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(PresentationProgram, HelpAndBadOptions) {
    const auto help = runTool("vexa", "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--size WxH"), std::string::npos);
    // An option is echoed with its control characters escaped.
    for (const char* args : {"--size 0x0", "--style tiled", "--bogus", "--style '\x1b[2J'", "'--\x1b[2J'"}) {
        const auto r = runTool("vexa", args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.output.rfind("vexa: ", 0), 0u) << r.output;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
    }
}

// SDL would otherwise run on its offscreen driver, drawing into nothing at full speed. The
// program's own line is the only one: no display library speaks before it (libwayland would
// complain about XDG_RUNTIME_DIR), and it names what failed.
TEST(PresentationProgram, WithoutADisplayItSaysSoInOneLineAndFails) {
    const auto r = testing::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR " + testing::binDir() +
                                       "/vexa --size 320x180");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output.rfind("vexa: cannot open the presentation's window with OpenGL 4.5 (SDL): no display", 0), 0u)
        << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
}

// Interrupting the program (Ctrl+C, SIGTERM) reaches it as a close request: it shuts down in
// order and ends with exit code 130 / 143 (also when the signal comes during the start-up).
// The program's exit code is printed inside xvfb-run: xvfb-run's own is not the program's when
// its clean-up fails, as it now and then does while other xvfb-runs start and end beside it.
TEST(PresentationProgram, RunsInAWindowUntilClosed) {
    const bool display = std::getenv("DISPLAY") != nullptr;
    if (!display && !haveProgram("xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run";
    for (const auto& [signal, exitCode] : {std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
        const std::string run = std::string("timeout --preserve-status -s ") + signal + " 5 " + testing::binDir() +
                                "/vexa --size 320x180; echo \"exit $?\"";
        const std::string command = display ? run : "xvfb-run -a -s '-screen 0 640x480x24' sh -c '" + run + "'";
        const auto r = testing::runCommand(command);
        EXPECT_NE(r.output.find("exit " + std::to_string(exitCode) + "\n"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace vexa::test
