// The files a run is watching: saved ones take effect at the next look, refused ones leave
// what was playing and put their message on the picture until they load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/live_files.h"
#include "app/setup_options.h"
#include "content/program_files.h"
#include "content/timeline_text.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

// Saved as editors save: a new file renamed over the old one.
void save(const std::string& path, const std::string& text) {
    // The rename swaps the whole file in at once, so a poll can't meet a half-written one under
    // the watched name. The temporary lies beside its target, which keeps the rename within one
    // file system.
    const std::string temporary = path + ".swp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    // A failure here leaves save() alone; the calling test carries on, so its later expectations
    // may fail as well.
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    fs::rename(temporary, path);
}

struct RecordingTarget final : LiveTarget {
    std::vector<std::vector<std::uint8_t>> songs;
    std::vector<std::string> programs;
    bool compiles = true;
    void songSaved(std::vector<std::uint8_t> blob) override { songs.push_back(std::move(blob)); }
    bool programSaved(shaders::Program program, std::string_view text, std::string& messages,
                      std::vector<std::string>& dropped) override {
        programs.push_back(std::string(shaders::row(program).name) + ": " + std::string(text));
        if (!compiles) messages = "ERROR: 0:3: 'ps_mian' : no such entry point\nERROR: 1 compilation errors.";
        dropped = {"fBlend"};
        return compiles;
    }
};

// Joins the message lines with nothing between them, so a search still finds text that was split
// over two lines. With no message the result is empty.
std::string shown(const LiveFiles& live) {
    int count = 0;
    const char* const* lines = live.messageLines(count);
    std::string text;
    for (int i = 0; i < count; ++i) text += lines[i];  // a long message goes on over lines
    return text;
}

// Polls until something was applied (the system delivers the events a moment later).
bool pollUntilChanged(LiveFiles& live, LiveTarget& target) {
    // 200 looks with 10 ms between them allow about two seconds before giving up. A refused file
    // counts as a change too, so true doesn't mean that the file loaded: callers check the
    // timeline, the target or the message afterwards.
    for (int i = 0; i < 200; ++i) {
        if (live.poll(target)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives each test a folder with a loadable timeline and an empty programs folder. Tests construct
// LiveFiles themselves, after they have added the song or programs they need to `options` and the
// disk.
class LiveFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: other runs of these tests on the machine use the same names.
        static int made = 0;
        folder = testing::TempDir() + "/live-files-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        // A process that ended before TearDown may have left a folder under the same id and
        // number.
        fs::remove_all(folder);
        fs::create_directories(folder + "/programs");
        options.timelineFile = folder + "/timeline.txt";
        options.programsDir = folder + "/programs";
        options.watch = true;
        // The built-in timeline goes out as text, so the tests can compare what was loaded with
        // compiledTimeline().
        save(options.timelineFile, writeTimelineText(compiledTimeline()));
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
    PlayerOptions options;
    RecordingTarget target;
};

TEST_F(LiveFilesTest, ASavedTimelineTakesOverAndABadOneIsShownWhileTheOldOneStays) {
    LiveFiles live(options);
    std::string error;
    ASSERT_TRUE(live.load(error)) << error;
    ASSERT_TRUE(live.watch(error)) << error;
    EXPECT_FALSE(live.poll(target)) << "nothing saved yet";
    const Timeline* shownTimeline = &live.timeline();

    save(options.timelineFile,
         "scene 4 from=0 to=139805 dofBlurWidth=1 dofFocalDistance=2 skyBrightness=3 "
         "envRotation=0,0 fadeIn=0 fadeOut=0\n");
    ASSERT_TRUE(pollUntilChanged(live, target));
    EXPECT_EQ(&live.timeline(), shownTimeline) << "replaced in place: the frames keep their pointer";
    ASSERT_EQ(live.timeline().count, 1u);
    EXPECT_EQ(live.timeline().entries[0].scene, 4);
    // The empty message tells acceptance from refusal, since the poll reports both.
    EXPECT_EQ(shown(live), "");

    save(options.timelineFile, "scene 4 from=0 to=200000\n");
    ASSERT_TRUE(pollUntilChanged(live, target));
    EXPECT_EQ(live.timeline().count, 1u) << "the old timeline goes on";
    EXPECT_NE(shown(live).find(options.timelineFile + ":1:"), std::string::npos) << shown(live);

    save(options.timelineFile, writeTimelineText(compiledTimeline()));
    ASSERT_TRUE(pollUntilChanged(live, target));
    EXPECT_EQ(live.timeline().count, compiledTimeline().count);
    EXPECT_EQ(shown(live), "") << "the message goes when the file loads";
}

// What is put in a watched file's place and cannot be read without waiting (a FIFO no one
// writes to, a folder) is refused at once: the loop goes on with the old files.
TEST_F(LiveFilesTest, AFifoOrAFolderInAWatchedFilesPlaceIsRefusedWithoutWaiting) {
    options.songFile = folder + "/song.txt";
    save(options.songFile, "song\nlength 4\n");
    save(options.programsDir + "/output.hlsl", "first");
    LiveFiles live(options);
    std::string error;
    ASSERT_TRUE(live.load(error)) << error;
    ASSERT_TRUE(live.watch(error)) << error;
    const std::string fifo = folder + "/fifo";
    // One round for each kind of watched file: timeline, song and program.
    for (const std::string& path : {options.timelineFile, options.songFile, options.programsDir + "/output.hlsl"}) {
        SCOPED_TRACE(path);
        // The FIFO is made under another name and renamed over the watched file, as save() does.
        // The rename also frees the name `fifo` for the next round.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fs::rename(fifo, path);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(pollUntilChanged(live, target));
        // An ordinary open for reading on a FIFO waits until someone opens it for writing, and
        // here nobody does.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // Files replaced in earlier rounds are still FIFOs, so this looks for the current path's
        // message anywhere in the text.
        EXPECT_NE(shown(live).find(path + ": a FIFO, not a regular file"), std::string::npos) << shown(live);
    }
    EXPECT_EQ(live.timeline().count, compiledTimeline().count) << "the old timeline goes on";
    EXPECT_EQ(live.programs().text(shaders::Program::Output), "first");
    EXPECT_TRUE(target.songs.empty());

    // The same refusal at start-up, where load() itself fails. The FIFO has to go first, as a
    // folder can't be created over it. The song and output.hlsl are still FIFOs, so the exact
    // match also fixes that the timeline's error is the one reported.
    fs::remove(options.timelineFile);
    fs::create_directory(options.timelineFile);
    LiveFiles folderInPlace(options);
    EXPECT_FALSE(folderInPlace.load(error));
    EXPECT_EQ(error, options.timelineFile + ": a folder, not a regular file");
}

TEST_F(LiveFilesTest, ASavedProgramGoesToTheBuildAndItsErrorIsLocatedInTheFolder) {
    save(options.programsDir + "/output.hlsl", "first");
    LiveFiles live(options);
    std::string error;
    ASSERT_TRUE(live.load(error)) << error;
    EXPECT_EQ(live.programsLine(), "programs from " + options.programsDir + ": output");
    EXPECT_EQ(live.programs().text(shaders::Program::Output), "first");
    // A program without a file in the folder keeps its built-in text.
    EXPECT_EQ(live.programs().text(shaders::Program::Blur), shaders::text(shaders::Program::Blur));
    ASSERT_TRUE(live.watch(error)) << error;

    target.compiles = false;
    save(options.programsDir + "/output.hlsl", "second");
    // Neither this file nor the .swp files that save() renames may reach the target as a program,
    // which the single recorded entry below confirms.
    save(options.programsDir + "/notes.txt", "not a program");
    ASSERT_TRUE(pollUntilChanged(live, target));
    EXPECT_EQ(target.programs, std::vector<std::string>{"output: second"});
    EXPECT_EQ(live.programs().text(shaders::Program::Output), "first") << "the last text that compiled";
    EXPECT_NE(shown(live).find(options.programsDir + "/output.hlsl:3:1: 'ps_mian' : no such entry point"),
              std::string::npos)
        << shown(live);

    target.compiles = true;
    save(options.programsDir + "/output.hlsl", "third");
    ASSERT_TRUE(pollUntilChanged(live, target));
    EXPECT_EQ(live.programs().text(shaders::Program::Output), "third");
    // A program that compiles can still leave a message: the names in `dropped` are shown although
    // the new text was taken.
    EXPECT_NE(shown(live).find("no longer declares: fBlend"), std::string::npos) << shown(live);
}

TEST_F(LiveFilesTest, FilesThatDoNotLoadAtStartAreRefusedWithTheirPlace) {
    options.songFile = folder + "/song.txt";
    save(options.songFile, "song oops\n");
    LiveFiles refused(options);
    std::string error;
    EXPECT_FALSE(refused.load(error));
    // rfind from position 0 can match at the very start alone, so this means "begins with".
    EXPECT_EQ(error.rfind(options.songFile + ":1:", 0), 0u) << error;

    // The song limits are vexa-song's: source past a blob's 64 MiB loads (a decompiled blob can
    // be that large), a zero byte in source is located, a file past 192 MiB is refused unread.
    const struct {
        std::string text;
        // Zero leaves the file as written; another value resizes it afterwards.
        std::uintmax_t size;
        const char* message;  // empty: it loads
    } songs[] = {
        {"song\nlength 4\n" + std::string(65 << 20, '#'), 0, ""},
        {std::string("song\n# a \0 in a comment\nlength 4\n", 34), 0, ":2:5: "},
        {"", 300u << 20, ": larger than 192 MiB, the limit for song source (a blob: 64 MiB)"},
    };
    for (const auto& song : songs) {
        save(options.songFile, song.text);
        // Growing the empty file to 300 x 1048576 = 314572800 bytes passes the limit of 201326592
        // without building such a string in memory.
        if (song.size) fs::resize_file(options.songFile, song.size);
        LiveFiles live(options);
        const bool loaded = live.load(error);
        EXPECT_EQ(loaded, !*song.message) << error;
        if (*song.message) {
            EXPECT_EQ(error.rfind(options.songFile + song.message, 0), 0u) << error;
        }
    }

    // The oversized song is still on disk; without clearing this, it could be refused in place of
    // the missing timeline.
    options.songFile.clear();
    options.timelineFile = folder + "/missing.txt";
    LiveFiles missing(options);
    EXPECT_FALSE(missing.load(error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(LocatedCompilerMessage, TheFirstErrorWithItsPlaceInEitherCompilersForm) {
    struct Case {
        const char* log;
        const char* expected;
    };
    // The first error wins, and its column may come from a later line of the log: 169 pairs with
    // `column 32`. A range such as 5-9 gives its start, a missing column gives 1, and a log
    // without a place gives the file name alone. Control characters come out escaped.
    const Case cases[] = {
        {"ERROR: 0:41: ';' : Expected \nERROR: 1 compilation errors.", "f.hlsl:41:1: ';' : Expected "},
        {"ERROR: 0:169: '' : Could not perform\nERROR: 0:169: 'declaration' : Expected\n(169): error at column 32, "
         "HLSL parsing failed.\n",
         "f.hlsl:169:32: '' : Could not perform"},
        {"C:\\src\\memory(12,5-9): error X3004: undeclared identifier 'colour'\n",
         "f.hlsl:12:5: error X3004: undeclared identifier 'colour'"},
        {"<anonymous>:38:16: E5017: Aborting due to not yet implemented feature\n",
         "f.hlsl:38:16: E5017: Aborting due to not yet implemented feature"},
        {"the program uses more slots than the backend provides\n",
         "f.hlsl: the program uses more slots than the backend provides"},
        {"", "f.hlsl: does not compile"},
        {"ERROR: 0:2: '\x1b[2J' : unexpected token\n", "f.hlsl:2:1: '\\x1B[2J' : unexpected token"},
    };
    for (const Case& c : cases) EXPECT_EQ(locatedCompilerMessage("f.hlsl", c.log), c.expected) << c.log;
    // A message that repeats the program's text (an #error line of a megabyte) is cut short.
    const std::string repeated(100000, 'A');
    // The limit of 200 bytes covers the message after its place: `'#error' : ` takes 11, leaving
    // 189 of the 100000 letters and 99811 uncounted. Without a place all 200 are letters, so 99800
    // remain.
    EXPECT_EQ(locatedCompilerMessage("f.hlsl", "ERROR: 0:1: '#error' : " + repeated + "\n"),
              "f.hlsl:1:1: '#error' : " + std::string(189, 'A') + "... (99811 more bytes)");
    EXPECT_EQ(locatedCompilerMessage("f.hlsl", repeated),
              "f.hlsl: " + std::string(200, 'A') + "... (99800 more bytes)");
}

}  // namespace
}  // namespace vexa::test
