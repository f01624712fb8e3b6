// The capture settings travel as command-line arguments (to the renderer processes, and
// through scripts/capture-cluster.sh to other machines): what is written must read back to
// the same settings, and what is not a plain number in range must be refused before use.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "tools/vexa-capture/capture_settings.h"

namespace vexa::capture {
namespace {

// Reads `args` (no program name) as a command line of settings only.
std::string readArgs(std::vector<std::string> args, CaptureSettings& settings) {
    CLI::App app;
    const SettingOptions options(app);
    std::vector<char*> argv = {const_cast<char*>("vexa-capture")};
    for (std::string& a : args) argv.push_back(a.data());
    app.parse(static_cast<int>(argv.size()), argv.data());
    return options.read(settings);
}

TEST(CaptureSettings, TheArgumentsOfSettingsReadBackToThem) {
    const CaptureSettings cases[] = {
        {},                                      // the defaults, the whole presentation
        {5, 160, 90, 20000, 26000, {}, {}, {}},  // small and late
        {240, 8192, 4608, 0, 1, {}, {}, {}},     // the largest size and fps, one millisecond
        {1, 16, 16, endTime - 1, endTime, {}, {}, {}},
        {30, 1280, 720, 0, endTime, "cut.txt", "song with spaces.song", "programs"},
    };
    for (const CaptureSettings& s : cases) {
        CaptureSettings back;
        back.fps = 77;  // every setting is written, none left to a default
        back.fromMs = 3;
        ASSERT_EQ(readArgs(settingArguments(s), back), "");
        EXPECT_EQ(back, s) << testing::PrintToString(settingArguments(s));
    }
    // Every setting the cluster script hands on is one the arguments carry.
    const std::vector<std::string> args = settingArguments(cases[4]);
    std::string names;
    for (std::size_t i = 0; i < args.size(); i += 2) names += args[i] + "\n";
    EXPECT_EQ(names, settingNames());
}

TEST(CaptureSettings, OnlyPlainNumbersInRangeAreRead) {
    struct Case {
        const char* text;
        const char* fault;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"0", "", 0},
        {"0007", "", 7},
        {"240", "", 240},
        {"241", "'241' is not from 0 to 240", 0},
        {"4294967296", "'4294967296' is not from 0 to 240", 0},  // past 32 bits: no wrap to 0
        {"", "'' is not a number", 0},
        {"-1", "'-1' is not a number", 0},
        {"+5", "'+5' is not a number", 0},
        {" 5", "' 5' is not a number", 0},
        {"5 ", "'5 ' is not a number", 0},
        {"0x10", "'0x10' is not a number", 0},
        {"1e3", "'1e3' is not a number", 0},
        {"host_list[$(touch F)]", "'host_list[$(touch F)]' is not a number", 0},
        {"\xd9\xa3", "'\xd9\xa3' is not a number", 0},  // an Arabic-Indic digit
        {"123456789012345678901234567890", "'123456789012345678901234...' (6 more bytes) is not from 0 to 240", 0},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 99;
        EXPECT_EQ(readNumber(c.text, 0, 240, value), c.fault) << c.text;
        EXPECT_EQ(value, *c.fault ? 99u : c.value) << c.text;
    }
}

TEST(CaptureSettings, AFaultNamesItsOptionAndGivenOptionsOnlyChangeTheirSetting) {
    CaptureSettings s;
    EXPECT_EQ(readArgs({"--fps", "12", "--to", "abc"}, s), "--to: 'abc' is not a number");
    EXPECT_EQ(readArgs({"--size", "320x"}, s), "--size: '320x' is not WxH with sides from 16 to 8192");
    EXPECT_EQ(readArgs({"--size", "8194x16"}, s), "--size: '8194x16' is not WxH with sides from 16 to 8192");
    s = {};
    ASSERT_EQ(readArgs({"--from", "500"}, s), "");
    CaptureSettings expected;
    expected.fromMs = 500;
    EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace vexa::capture
