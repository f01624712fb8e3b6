/*
 * Checks how command-line arguments become start-up settings and player options, and which ones
 * are refused. Each test passes a list of arguments to one helper, which calls the parser, then
 * looks at the returned choice, the structures it filled in and the error text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/setup_options.h"

namespace vexa::test {
namespace {

SetupChoice parse(std::vector<const char*> args, StartupSettings& s, std::string& error,
                  PlayerOptions* player = nullptr) {
    // A program name goes first, as main would get it, so {"--help"} reaches the parser as two
    // arguments.
    args.insert(args.begin(), "vexa");
    // Takes the player options of tests that pass no structure of their own.
    PlayerOptions ignored;
    return parseSetupOptions(static_cast<int>(args.size()), args.data(), s, player ? *player : ignored, error);
}

TEST(SetupOptions, SizeAndStyleAreTheDialogsChoices) {
    StartupSettings s;
    std::string error;
    EXPECT_EQ(parse({"--size", "1366x768", "--style", "borderless"}, s, error), SetupChoice::Run);
    EXPECT_EQ(s.width, 1366);
    EXPECT_EQ(s.height, 768);
    EXPECT_EQ(s.windowStyle, WindowStyle::Borderless);
    StartupSettings untouched;
    EXPECT_EQ(parse({}, untouched, error), SetupChoice::Run);
    EXPECT_EQ(untouched.width, 1920);
    EXPECT_EQ(parse({"--help"}, s, error), SetupChoice::Help);
}

TEST(SetupOptions, ThePlayersOwnOptions) {
    StartupSettings s;
    PlayerOptions player;
    std::string error;
    EXPECT_EQ(parse({"--from", "139804", "--stats", "--fixed-resolution"}, s, error, &player), SetupChoice::Run);
    // The largest start time tried that is accepted; 139805 is among the refused values below.
    EXPECT_EQ(player.fromMs, 139804u);
    EXPECT_TRUE(player.stats);
    EXPECT_TRUE(player.fixedResolution);
    // --watch is accepted here beside the file options; on its own it is refused below.
    EXPECT_EQ(parse({"--timeline", "t.txt", "--song", "s.song", "--programs", "dir", "--watch"}, s, error, &player),
              SetupChoice::Run);
    EXPECT_EQ(player.timelineFile, "t.txt");
    EXPECT_EQ(player.songFile, "s.song");
    EXPECT_EQ(player.programsDir, "dir");
    EXPECT_TRUE(player.watch);
}

TEST(SetupOptions, BadValuesAreRefusedWithOneLine) {
    const std::vector<std::vector<const char*>> bad = {
        {"--size"},          {"--size", "1920"},     {"--size", "0x1080"},  {"--size", "1920x"},  {"--size", "x1080"},
        {"--size", "-5x10"}, {"--size", "99999x10"}, {"--size", "20x10x5"}, {"--style", "tiled"}, {"--fullscreen"},
        {"extra"},           {"--from", "139805"},   {"--from", "-1"},      {"--from", "12s"},    {"--from"},
        {"--timeline"},      {"--song", ""},         {"--watch"},           {"--programs"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy the check that
        // the error is not empty.
        StartupSettings s;
        std::string error;
        EXPECT_EQ(parse(args, s, error), SetupChoice::BadInput) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace vexa::test
