/*
 * Converts a timeline to text and back, one entry a line. Reading cuts the text into lines and
 * each line into words, fills an entry from them, and then checks that entry against those already
 * accepted. The parser keeps the accepted entries and their line numbers between calls, so lines
 * must arrive in order, and the first error ends the reading. Both directions use the same names
 * for kinds of entry, while the writer spells out the parameter names itself.
 */
#include "content/timeline_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "content/scene_builders.h"
#include "content/title_cards.h"
#include "runtime/printable.h"

namespace vexa {

namespace {

// Scene and Fade entries form one layer, the pictures; Card entries form the other, drawn over
// them. TimelineParser::place checks each layer's order separately.
enum class Kind { Scene, Card, Fade };

// The parameters an entry may carry, by the field names of TimelineEntry.
enum Field { From, To, DofBlurWidth, DofFocalDistance, SkyBrightness, EnvRotation, FadeIn, FadeOut, fieldCount };
// Indexed by Field, so the order here must follow the enum; a new field also needs its place in
// fieldsOf, in the parser's value and in writeTimelineText.
constexpr const char* fieldNames[fieldCount] = {"from",          "to",          "dofBlurWidth", "dofFocalDistance",
                                                "skyBrightness", "envRotation", "fadeIn",       "fadeOut"};

// A bit mask with bit n standing for Field n. It is both the set a kind may carry and the set it
// must carry: a fade gives binary 11, just from and to, so any other parameter is refused and
// either of these two missing is an error.
constexpr unsigned fieldsOf(Kind kind) {
    constexpr unsigned interval = 1u << From | 1u << To;
    constexpr unsigned fades = 1u << FadeIn | 1u << FadeOut;
    switch (kind) {
    case Kind::Scene:
        return interval | fades | 1u << DofBlurWidth | 1u << DofFocalDistance | 1u << SkyBrightness | 1u << EnvRotation;
    case Kind::Card: return interval | fades;
    case Kind::Fade: return interval;
    }
    return interval;
}

// The scene number is looked at first, so the overlay only matters for an entry without a scene.
Kind kindOf(const TimelineEntry& e) {
    if (e.scene != 0) return Kind::Scene;
    return e.overlay != 0 ? Kind::Card : Kind::Fade;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Scene: return "scene";
    case Kind::Card: return "card";
    case Kind::Fade: return "fade";
    }
    return "";
}

// Without a precision, to_chars writes the shortest digits that read back as the same float,
// whatever the locale: 0.1f becomes "0.1". It adds no terminating zero, hence the append by range.
void appendFloat(std::string& out, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Gives "scene 2", "card 1" or "fade". The writer starts its lines with this and the parser uses
// it in messages, so changing the wording changes the file format.
std::string describe(const TimelineEntry& e) {
    std::string name = kindName(kindOf(e));
    if (e.scene != 0) name += " " + std::to_string(e.scene);
    if (e.overlay != 0) name += " " + std::to_string(e.overlay);
    return name;
}

// One line cut into words, each with the column it starts at.
struct Word {
    std::string_view text;
    int column;
};

// Hands out the words of a line from left to right. A '#' ends both the word before it and the
// line, even without a space: "scene 1#x" yields "scene" and "1". Carriage returns count as
// blanks, so lines ending in CR LF read the same.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    bool next(Word& word) {
        while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\r')) ++at_;
        if (at_ >= line_.size() || line_[at_] == '#') return false;
        const std::size_t begin = at_;
        while (at_ < line_.size() && line_[at_] != ' ' && line_[at_] != '\t' && line_[at_] != '\r' && line_[at_] != '#')
            ++at_;
        // Columns count bytes from 1, and a tab counts as one.
        word = {line_.substr(begin, at_ - begin), static_cast<int>(begin) + 1};
        return true;
    }

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

// The whole text must be digits that fit 32 bits: "12ms" fails because the parse stops early, and
// 4294967296 fails as out of range. The value may already have been written when this returns
// false.
bool parseWhole(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// from_chars accepts "inf" and "nan", which isfinite then refuses; trailing characters and numbers
// too large for a float fail as well.
bool parseFloat(std::string_view text, float& value) {
    if (text.empty() || text[0] == '+') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

// Where an accepted entry was, for the messages about the entries after it.
struct Placed {
    int line;
    Kind kind;
};

// Adds entries to the given timeline one line at a time. A line that fails adds nothing and fills
// in the error; lines accepted before it stay in the timeline, so the caller must discard it after
// a failure.
class TimelineParser {
public:
    TimelineParser(Timeline& timeline, TimelineTextError& error) : timeline_(timeline), error_(error) {}

    // Handles one line: the kind, its number if it has one, the parameters in any order, and last
    // the checks against earlier entries. True means the line was accepted or held no entry.
    bool line(std::string_view text, int number) {
        LineReader words(text);
        Word kindWord;
        if (!words.next(kindWord)) return true;  // blank or a comment
        line_ = number;
        TimelineEntry entry = {};
        for (int& column : columns_) column = 1;
        Kind kind;
        if (kindWord.text == "scene")
            kind = Kind::Scene;
        else if (kindWord.text == "card")
            kind = Kind::Card;
        else if (kindWord.text == "fade")
            kind = Kind::Fade;
        else
            return fail(kindWord.column, vexa::quoted(kindWord.text) + " is not scene, card or fade");
        // A fade has no number, so in "fade 2 from=0" the "2" reaches the loop below and is
        // refused as not being a parameter.
        if (kind != Kind::Fade && !readNumber(words, kindWord, kind, entry)) return false;

        bool given[fieldCount] = {};
        Word word;
        while (words.next(word)) {
            const std::size_t equals = word.text.find('=');
            const std::string_view name = word.text.substr(0, equals);
            int field = 0;
            while (field < fieldCount && name != fieldNames[field]) ++field;
            // A bare "from" does match a field name, since substr up to npos is the whole word;
            // the test for a missing '=' catches it.
            if (field == fieldCount || equals == std::string_view::npos)
                return fail(word.column, vexa::quoted(word.text) + " is not a parameter NAME=VALUE of a " +
                                             kindName(kind) + " entry (" + fieldList(kind) + ")");
            if ((fieldsOf(kind) & 1u << field) == 0)
                return fail(word.column, std::string(kindName(kind)) + " entries take no " + std::string(name) +
                                             " (only " + fieldList(kind) + ")");
            if (given[field]) return fail(word.column, std::string(name) + " is given twice");
            given[field] = true;
            // The column passed on is that of the value, not the name: for "from=100" at column 9
            // the '=' is at offset 4, giving 9 + 4 + 1 = 14, where the 1 stands.
            if (!value(static_cast<Field>(field), word.text.substr(equals + 1),
                       word.column + static_cast<int>(equals) + 1, entry))
                return false;
        }
        // There are no defaults: the first missing parameter in the order of Field is reported, at
        // the column just past the line's end.
        for (int field = 0; field < fieldCount; ++field)
            if ((fieldsOf(kind) & 1u << field) != 0 && !given[field])
                return fail(static_cast<int>(text.size()) + 1,
                            std::string("the ") + kindName(kind) + " entry needs " + fieldNames[field] + "=");
        return place(entry, kind, columns_[From], columns_[To]);
    }

private:
    // Returns false so that a check can report and leave in one statement.
    bool fail(int column, std::string message) {
        error_ = {line_, column, std::move(message)};
        return false;
    }

    static std::string fieldList(Kind kind) {
        std::string list;
        for (int field = 0; field < fieldCount; ++field) {
            if ((fieldsOf(kind) & 1u << field) == 0) continue;
            if (!list.empty()) list += ", ";
            list += fieldNames[field];
        }
        return list;
    }

    // Reads the word after the kind into entry.scene or entry.overlay, leaving the other at 0,
    // which is how kindOf later tells them apart. If the word is missing, the error points to
    // where it would stand: column 7 for a "scene" at column 1.
    bool readNumber(LineReader& words, const Word& kindWord, Kind kind, TimelineEntry& entry) {
        const int high = kind == Kind::Scene ? sceneCount : titleCardCount;
        Word word;
        std::uint32_t n = 0;
        if (!words.next(word))
            return fail(kindWord.column + static_cast<int>(kindWord.text.size()) + 1,
                        std::string(kindName(kind)) + " needs its number (1 to " + std::to_string(high) + ")");
        if (!parseWhole(word.text, n) || n < 1 || n > static_cast<std::uint32_t>(high))
            return fail(word.column, "unknown " + std::string(kindName(kind)) + " " + vexa::quoted(word.text) +
                                         " (1 to " + std::to_string(high) + ")");
        (kind == Kind::Scene ? entry.scene : entry.overlay) = static_cast<int>(n);
        return true;
    }

    // Stores one parameter's text in the entry. Its column is noted first, because place runs
    // after the whole line is read and still has to point at from or to.
    bool value(Field field, std::string_view text, int column, TimelineEntry& entry) {
        const std::string name = fieldNames[field];
        columns_[field] = column;
        switch (field) {
        case From:
        case To: {
            std::uint32_t& time = field == From ? entry.start : entry.end;
            if (!parseWhole(text, time))
                return fail(column, name + "=" + vexa::quoted(text) + " is not a whole number of milliseconds");
            return true;
        }
        case EnvRotation: {
            // Split at the first comma, so "1,2,3" fails on the remainder "2,3". A blank after the
            // comma ends the word and leaves the second number empty, which fails too.
            const std::size_t comma = text.find(',');
            if (comma == std::string_view::npos || !parseFloat(text.substr(0, comma), entry.envRotation[0]) ||
                !parseFloat(text.substr(comma + 1), entry.envRotation[1]))
                return fail(column, name + "=" + vexa::quoted(text) + " is not two finite numbers X,Y");
            return true;
        }
        default: break;
        }
        float* target = field == DofBlurWidth       ? &entry.dofBlurWidth
                        : field == DofFocalDistance ? &entry.dofFocalDistance
                        : field == SkyBrightness    ? &entry.skyBrightness
                        : field == FadeIn           ? &entry.fadeIn
                                                    : &entry.fadeOut;
        if (!parseFloat(text, *target))
            return fail(column, name + "=" + vexa::quoted(text) + " is not a finite number");
        // Both ends are allowed. NaN was refused above, so these comparisons can be relied on.
        if ((field == FadeIn || field == FadeOut) && (*target < 0.0f || *target > 1.0f))
            return fail(column, name + "=" + vexa::quoted(text) + " is not a fraction of the interval from 0 to 1");
        return true;
    }

    // The entry against the ones before it: the pictures (scenes and the fade colour) follow
    // each other without overlapping, so do the cards, and a card comes after every picture
    // under it (entries are drawn in table order, so a picture listed later would cover it).
    bool place(const TimelineEntry& entry, Kind kind, int fromColumn, int toColumn) {
        // An empty interval must not get in: progress divides by end - start.
        if (entry.end <= entry.start)
            return fail(toColumn,
                        "to=" + std::to_string(entry.end) + " is not after from=" + std::to_string(entry.start));
        // An end equal to endTime is accepted, because end is exclusive.
        if (entry.end > endTime)
            return fail(toColumn, "to=" + std::to_string(entry.end) + " is past the end of the presentation (" +
                                      std::to_string(endTime) + " ms)");
        if (timeline_.count >= maxTimelineEntries)
            return fail(1, "more than " + std::to_string(maxTimelineEntries) + " entries");
        const bool isCard = kind == Kind::Card;
        bool lastOfLayerSeen = false;
        // Walks from the newest entry to the oldest; testing before the decrement keeps the
        // unsigned index from wrapping at 0.
        for (std::uint32_t i = timeline_.count; i-- > 0;) {
            const TimelineEntry& before = timeline_.entries[i];
            const bool beforeCard = placed_[i].kind == Kind::Card;
            // Intervals that only touch do not overlap: after an entry ending at 18640, one
            // starting at 18640 passes, as 18640 < 18640 is false.
            const bool overlaps = before.start < entry.end && entry.start < before.end;
            const std::string where = "the " + describe(before) + " entry of line " + std::to_string(placed_[i].line);
            if (beforeCard == isCard && !lastOfLayerSeen) {
                // The last entry of the same layer decides order and overlap.
                lastOfLayerSeen = true;
                // Comparing with the newest entry of the layer is enough, because those before it
                // were already accepted as sorted and apart. An equal start passes this test and
                // is then caught as an overlap.
                if (entry.start < before.start)
                    return fail(fromColumn, "out of order: starts before " + where +
                                                " (from=" + std::to_string(before.start) + ")");
                if (overlaps) return fail(fromColumn, "overlaps " + where + " (to=" + std::to_string(before.end) + ")");
                if (isCard) break;  // the pictures before a card lie under it, as they should
            } else if (!isCard && beforeCard && overlaps) {
                // A picture has to be compared with every earlier card, not just the newest. With
                // a card from 23300 to 32621 already listed, a scene from 18640 to 37281 is
                // refused, while a fade starting at 132815 may follow a card that ends there.
                return fail(1, "this " + describe(entry) + " entry would cover " + where +
                                   ", drawn before it: list the card after the pictures it lies over");
            }
        }
        placed_[timeline_.count] = {line_, kind};
        timeline_.entries[timeline_.count++] = entry;
        return true;
    }

    Timeline& timeline_;
    TimelineTextError& error_;
    // Runs parallel to timeline_.entries: index i describes the same entry in both.
    Placed placed_[maxTimelineEntries] = {};
    // Where each value of the current line starts, by Field; reset to 1 for each entry.
    int columns_[fieldCount] = {};
    int line_ = 0;
};

}  // namespace

// The header lines start with '#', so readTimelineText skips them. Values that a kind does not
// carry are left out, and read back as 0.
std::string writeTimelineText(const Timeline& timeline) {
    std::string out =
        "# The presentation's timeline: one entry a line, drawn in this order. Times in milliseconds\n"
        "# (to is exclusive, " +
        std::to_string(endTime) + " at most); scene 1-" + std::to_string(sceneCount) + ", card 1-" +
        std::to_string(titleCardCount) +
        " (a title card over the picture),\n"
        "# fade (the fade colour); fadeIn and fadeOut are fractions of the entry's interval.\n";
    for (const TimelineEntry& e : timeline) {
        const Kind kind = kindOf(e);
        out += describe(e);
        out += " from=" + std::to_string(e.start) + " to=" + std::to_string(e.end);
        if (kind == Kind::Scene) {
            out += " dofBlurWidth=";
            appendFloat(out, e.dofBlurWidth);
            out += " dofFocalDistance=";
            appendFloat(out, e.dofFocalDistance);
            out += " skyBrightness=";
            appendFloat(out, e.skyBrightness);
            out += " envRotation=";
            appendFloat(out, e.envRotation[0]);
            out += ",";
            appendFloat(out, e.envRotation[1]);
        }
        if (kind != Kind::Fade) {
            out += " fadeIn=";
            appendFloat(out, e.fadeIn);
            out += " fadeOut=";
            appendFloat(out, e.fadeOut);
        }
        out += "\n";
    }
    return out;
}

// Feeds the parser line by line, numbering from 1 with blank lines and comments counted. `error`
// is only written on failure, and a text without entries gives an empty timeline.
bool readTimelineText(std::string_view text, Timeline& out, TimelineTextError& error) {
    // Parsed into a timeline of its own, so that a refused text leaves `out` as it was.
    Timeline parsed;
    TimelineParser parser(parsed, error);
    int number = 0;
    std::size_t at = 0;
    if (text.starts_with("\xEF\xBB\xBF")) at = 3;  // the byte order mark some editors write
    // With <=, a text that ends in a newline yields one more, empty line, which the parser
    // accepts. The last line sets at to size + 1, which ends the loop before substr could be
    // called out of range.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        if (!parser.line(text.substr(at, end - at), number)) return false;
        at = end + 1;
    }
    out = parsed;
    return true;
}

}  // namespace vexa
