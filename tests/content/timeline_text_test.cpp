/*
 * Checks the text form of a timeline in both directions: writing the compiled-in one and reading
 * it back, and reading hand-written texts. A text that is accepted fills a Timeline; one that is
 * refused fills a TimelineTextError with a line, a column and a message, and the tests check all
 * three. The refusal cases are single faults laid out in one table, while the tests after it cover
 * legal overlaps and the limit on the number of entries.
 */
#include "content/timeline_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa {
namespace {

// What a frame reads of an entry: its interval, what it shows and the parameters of that kind.
void expectSameForFrames(const TimelineEntry& a, const TimelineEntry& b, std::uint32_t i) {
    EXPECT_EQ(a.start, b.start) << i;
    EXPECT_EQ(a.end, b.end) << i;
    EXPECT_EQ(a.scene, b.scene) << i;
    EXPECT_EQ(a.overlay, b.overlay) << i;
    // Compared for scenes alone, because the text of a card or fade has no place for these values:
    // the reader refuses skyBrightness on a card, for example.
    if (a.scene != 0) {
        EXPECT_EQ(a.dofBlurWidth, b.dofBlurWidth) << i;
        EXPECT_EQ(a.dofFocalDistance, b.dofFocalDistance) << i;
        EXPECT_EQ(a.skyBrightness, b.skyBrightness) << i;
        EXPECT_EQ(a.envRotation[0], b.envRotation[0]) << i;
        EXPECT_EQ(a.envRotation[1], b.envRotation[1]) << i;
    }
    // A plain fade entry shows neither scene nor card and takes no fade fractions, so a difference
    // there cannot be seen in a frame.
    if (a.scene != 0 || a.overlay != 0) {
        EXPECT_EQ(a.fadeIn, b.fadeIn) << i;
        EXPECT_EQ(a.fadeOut, b.fadeOut) << i;
    }
}

// The floats are compared exactly, so the writer must print enough digits for each value to read
// back as the same float.
TEST(TimelineText, TheCompiledInTimelineComesBackAsItWas) {
    const std::string text = writeTimelineText(compiledTimeline());
    Timeline read;
    TimelineTextError error;
    ASSERT_TRUE(readTimelineText(text, read, error)) << error.line << ":" << error.column << ": " << error.message;
    ASSERT_EQ(read.count, compiledTimeline().count);
    for (std::uint32_t i = 0; i < read.count; ++i)
        expectSameForFrames(compiledTimeline().entries[i], read.entries[i], i);
    // Writing what was read must give the same text again, so repeated saves don't drift.
    EXPECT_EQ(writeTimelineText(read), text);
}

TEST(TimelineText, CommentsBlankLinesAndSpacingAreFree) {
    Timeline read;
    TimelineTextError error;
    // One text mixes the liberties: a leading tab, doubled spaces, a CRLF ending, a comment after
    // an entry, fadeOut before fadeIn, and a last line with no newline.
    ASSERT_TRUE(
        readTimelineText("\xEF\xBB\xBF# cut, after the byte order mark an editor wrote\n"
                         "\n\tscene 2  from=0 to=1000 dofBlurWidth=1 dofFocalDistance=2 skyBrightness=3 "
                         "envRotation=0.5,-1 fadeIn=0 fadeOut=1   # the one scene\r\n"
                         "card 3 from=10 to=20 fadeOut=0.25 fadeIn=0.5\n"
                         "fade from=1000 to=139805",
                         read, error))
        << error.message;
    ASSERT_EQ(read.count, 3u);
    EXPECT_EQ(read.entries[0].scene, 2);
    EXPECT_EQ(read.entries[0].envRotation[1], -1.0f);
    EXPECT_EQ(read.entries[1].overlay, 3);
    EXPECT_EQ(read.entries[1].fadeIn, 0.5f);
    EXPECT_EQ(read.entries[2].scene, 0);
    EXPECT_EQ(read.entries[2].overlay, 0);
    // Ending exactly at endTime is allowed; one millisecond more is refused in the table below.
    EXPECT_EQ(read.entries[2].end, endTime);
}

constexpr const char* scene1 =
    "scene 1 from=0 to=1000 dofBlurWidth=1 dofFocalDistance=2 skyBrightness=3 "
    "envRotation=0,0 fadeIn=0.1 fadeOut=0.1\n";

TEST(TimelineText, RefusesWhatAFrameCouldNotShowWithItsPlace) {
    struct Case {
        // A std::string and not a char pointer, because one case holds a NUL; that case passes its
        // length of 19 explicitly, or the text would stop at the NUL.
        std::string text;
        int line, column;
        const char* message;
    };
    const std::string card = "card 1 from=100 to=200 fadeIn=0 fadeOut=0\n";
    // Columns count from 1. A bad value is reported where the value starts: in "fade from=-5" that
    // is 11, after five characters of "fade " and five of "from=". An unknown, repeated or
    // misplaced parameter is reported at its name, and a missing one just past the end of the
    // line, as 12 for "fade from=0". In the long-token cases 40 characters are kept, so 100000
    // leave 99960 and the 100002 of "1.555..." leave 99962.
    const Case cases[] = {
        {"movie 1 from=0 to=10\n", 1, 1, "'movie' is not scene, card or fade"},
        {"scene 8 from=0 to=10\n", 1, 7, "unknown scene '8' (1 to 7)"},
        {"card 0 from=0 to=10\n", 1, 6, "unknown card '0' (1 to 3)"},
        {"scene\n", 1, 7, "scene needs its number"},
        {"fade from=0 to=10 colour=1\n", 1, 19, "'colour=1' is not a parameter"},
        {"fade from=0 to=10 fadeIn=0.5\n", 1, 19, "fade entries take no fadeIn"},
        {"card 1 from=0 to=10 skyBrightness=1 fadeIn=0 fadeOut=0\n", 1, 21, "card entries take no skyBrightness"},
        {"fade from=0 from=5 to=10\n", 1, 13, "from is given twice"},
        {"fade from=0\n", 1, 12, "the fade entry needs to="},
        {"card 2 from=0 to=10 fadeIn=0\n", 1, 29, "the card entry needs fadeOut="},
        {"fade from=-5 to=10\n", 1, 11, "from='-5' is not a whole number of milliseconds"},
        {"fade from=0 to=1e3\n", 1, 16, "to='1e3' is not a whole number"},
        {"fade from=0 to=99999999999\n", 1, 16, "is not a whole number"},
        {"card 1 from=0 to=10 fadeIn=nan fadeOut=0\n", 1, 28, "fadeIn='nan' is not a finite number"},
        {"card 1 from=0 to=10 fadeIn=0.5x fadeOut=0\n", 1, 28, "is not a finite number"},
        {"card 1 from=0 to=10 fadeIn=0 fadeOut=1.5\n", 1, 38, "fadeOut='1.5' is not a fraction"},
        {"scene 1 from=0 to=10 dofBlurWidth=1 dofFocalDistance=2 skyBrightness=3 envRotation=1 fadeIn=0 fadeOut=0\n", 1,
         84, "envRotation='1' is not two finite numbers X,Y"},
        {"fade from=10 to=10\n", 1, 17, "to=10 is not after from=10"},
        {"fade from=0 to=139806\n", 1, 16, "to=139806 is past the end of the presentation (139805 ms)"},
        {std::string(scene1) + "fade from=999 to=2000\n", 2, 11, "overlaps the scene 1 entry of line 1 (to=1000)"},
        {"fade from=1000 to=2000\n" + std::string(scene1), 2, 14,
         "out of order: starts before the fade entry of line 1"},
        {"\n" + card + card, 3, 13, "overlaps the card 1 entry of line 2"},
        {card + scene1, 2, 1, "would cover the card 1 entry of line 1"},
        // Input in a message is escaped (a NUL too) and cut short, so a huge token makes no huge line.
        {std::string("fade from=0\0 to=10\n", 19), 1, 11, "from='0\\x00' is not a whole number"},
        {std::string(100000, 'x') + "\n", 1, 1,
         "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (99960 more bytes) is not"},
        {"fade from=0 to=" + std::string(100000, '9') + "\n", 1, 16, "(99960 more bytes) is not a whole number"},
        {"card 1 from=0 to=10 fadeIn=1." + std::string(100000, '5') + " fadeOut=0\n", 1, 28,
         "(99962 more bytes) is not a fraction"},
    };
    for (const Case& c : cases) {
        // Starts from a filled timeline, so that a reader which cleared or partly filled it before
        // failing would show in the count below.
        Timeline read = compiledTimeline();
        TimelineTextError error;
        EXPECT_FALSE(readTimelineText(c.text, read, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text << error.message;
        // The table holds only a part of each message, so wording around it may change without
        // breaking the case.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text.substr(0, 80) << error.message;
        // Holds for the tokens of 100000 characters too, which is what the shortening is for.
        EXPECT_LT(error.message.size(), 200u) << error.message.substr(0, 200);
        EXPECT_EQ(read.count, compiledTimeline().count) << "a refused text leaves the timeline as it was";
    }
}

// Order in the text decides what lies on top: a card may overlap a scene listed before it, while a
// scene listed after a card it overlaps is refused in the table above.
TEST(TimelineText, ACardOverScenesListedBeforeItAndAPictureAfterACardThatEndedAreFine) {
    Timeline read;
    TimelineTextError error;
    // Intervals exclude their end, so the fade and the second card may both start at 1000, where
    // the scene and the first card stop. The second card then outlasts the fade, which is also
    // allowed.
    const std::string text = std::string(scene1) + "card 1 from=500 to=1000 fadeIn=0 fadeOut=0\n" +
                             "fade from=1000 to=2000\ncard 2 from=1000 to=3000 fadeIn=0 fadeOut=0\n";
    EXPECT_TRUE(readTimelineText(text, read, error)) << error.line << ":" << error.column << " " << error.message;
    EXPECT_EQ(read.count, 4u);
}

TEST(TimelineText, MoreEntriesThanATimelineHoldsAreRefused) {
    std::string text;
    // The loop runs one past the limit on purpose. The entries are 10 ms long and touch without
    // overlapping, so their order and intervals give no other reason to refuse them.
    for (std::uint32_t i = 0; i <= maxTimelineEntries; ++i)
        text += "fade from=" + std::to_string(i * 10) + " to=" + std::to_string(i * 10 + 10) + "\n";
    Timeline read;
    TimelineTextError error;
    EXPECT_FALSE(readTimelineText(text, read, error));
    // There is one entry per line, so the first one too many stands on the line after the limit.
    EXPECT_EQ(error.line, static_cast<int>(maxTimelineEntries) + 1);
    EXPECT_NE(error.message.find("more than"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace vexa
