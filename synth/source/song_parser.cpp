// The parsing half of the song compiler: source lines into a Program.
#include <algorithm>
#include <cctype>
#include <span>

#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/song.h"
#include "synth/source/note_names.h"
#include "synth/source/parameter_catalog.h"
#include "synth/source/song_layout.h"
#include "synth/source/song_program.h"

namespace vexa::synth::source {

namespace {
// Returns -1 for a character that is not a hex digit. ItemParser::run rejects such characters
// first, so valueAt can use the result unchecked.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Here k counts the rows of the write's own range, not rows of the pattern. For the run "ff0040",
// k = 2 reads the digits '4' and '0' and gives 64.
std::uint8_t Write::valueAt(int k) const {
    if (run) return static_cast<std::uint8_t>(hexValue(run[2 * k]) * 16 + hexValue(run[2 * k + 1]));
    return ramp ? static_cast<std::uint8_t>(rampValue(value, to, k, rows.count())) : value;
}

std::string unitLabel(const Unit& u) {
    return u.type == 0 ? std::string("the control track") : std::string(typeKeyword(u.type)) + " " + quoted(u.name);
}

namespace {

// The closest of `names` to `word` by edit distance, when it is close enough to be a typo.
std::string suggestion(std::string_view word, std::span<const std::string_view> names) {
    std::string_view best;
    // Starting at 3 with a strict comparison below means at most two edits count as a typo, and
    // the first of equally close names wins.
    std::size_t bestDistance = 3;
    for (std::string_view name : names) {
        std::vector<std::size_t> row(name.size() + 1);
        for (std::size_t j = 0; j <= name.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= word.size(); ++i) {
            // A single row of the edit distance table is reused for each letter of the word;
            // `diagonal` saves the upper left value before it is overwritten. "tepmo" against
            // "tempo" ends at 2, one substitution for each swapped letter.
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= name.size(); ++j) {
                const std::size_t up = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (word[i - 1] == name[j - 1] ? 0 : 1)});
                diagonal = up;
            }
        }
        if (row[name.size()] < bestDistance) {
            bestDistance = row[name.size()];
            best = name;
        }
    }
    return best.empty() ? std::string() : " (did you mean '" + std::string(best) + "'?)";
}

// One line's item list applied to a list of rows (absolute within the pattern or unit).
class ItemParser {
public:
    // The layout is computed once from the unit's voice count, so that count must be final before
    // a parser is made. The unit is held by reference and must outlive the parser.
    ItemParser(const Unit& unit) : unit_(unit), layout_(layoutOf(unit.type, unit.voices)) {}

    void parse(const std::vector<Token>& tokens, std::size_t first, const RowSpan& rows,
               std::vector<Write>& out) const {
        // Only note tokens move this counter, so parameters and runs may stand between notes
        // without shifting their columns.
        int noteColumn = 0;
        for (std::size_t i = first; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            const std::size_t eq = t.text.find('=');
            if (t.text[0] == '@')
                run(t, eq, rows, out);
            else if (eq != std::string_view::npos && eq > 0)
                parameter(t, eq, rows, out);
            else
                note(t, noteColumn++, rows, out);
        }
    }

private:
    void parameter(const Token& t, std::size_t eq, const RowSpan& rows, std::vector<Write>& out) const {
        const std::string_view name = t.text.substr(0, eq);
        const std::string_view value = t.text.substr(eq + 1);
        // The column must also lie among the layout's parameters, or the write would land in the
        // note cells or outside the row.
        const auto column = parameterColumn(unit_.type, name);
        if (!column || *column >= layout_.parameters)
            throw SourceFailure(t, "unknown parameter " + quoted(name) + " for " + unitLabel(unit_) +
                                       suggestion(name, parameterNames(unit_.type)));
        // Parts of a token become tokens with their own column, so errors point at the exact text.
        // In "x=5..90" at column 7 the value starts at column 9 and the ramp's end at column 12.
        const Token valueToken{value, t.line, t.column + static_cast<int>(eq) + 1};
        const std::size_t dots = value.find("..");
        if (dots == std::string_view::npos) {
            // Values stop at 254 because 255 in a parameter column means "keep", the blank byte of
            // the layout.
            const int v = expectInteger(valueToken, 0, 254, "value of " + std::string(name));
            out.push_back(
                {rows, static_cast<std::uint16_t>(*column), static_cast<std::uint8_t>(v), 0, false, false, 0, nullptr});
            return;
        }
        // A ramp needs two rows to hold both its start and its end, so a single row is refused
        // here.
        if (rows.count() < 2) throw SourceFailure(t, "a ramp needs a row range such as 0-15:");
        const Token fromToken{value.substr(0, dots), valueToken.line, valueToken.column};
        const Token toToken{value.substr(dots + 2), valueToken.line, valueToken.column + static_cast<int>(dots) + 2};
        const int from = expectInteger(fromToken, 0, 254, "ramp start of " + std::string(name));
        const int to = expectInteger(toToken, 0, 254, "ramp end of " + std::string(name));
        // Only the two ends are stored; valueAt works out each row's value when the write is
        // applied.
        out.push_back({rows, static_cast<std::uint16_t>(*column), static_cast<std::uint8_t>(from),
                       static_cast<std::uint8_t>(to), true, false, 0, nullptr});
    }

    // @BYTE=HEX: byte BYTE of the record (0-based, parameters first, then the note cells)
    // on each row of the range in turn, two hex digits a row.
    void run(const Token& t, std::size_t eq, const RowSpan& rows, std::vector<Write>& out) const {
        if (eq == std::string_view::npos) throw SourceFailure(t, "a run is @BYTE=HEX, not " + quoted(t.text));
        const int width = static_cast<int>(layout_.blankRow.size());
        if (width == 0) throw SourceFailure(t, unitLabel(unit_) + " has no bytes in a row for a run");
        const int byte = expectInteger({t.text.substr(1, eq - 1), t.line, t.column + 1}, 0, width - 1, "run byte");
        const std::string_view hex = t.text.substr(eq + 1);
        // The length must match exactly, because valueAt reads two digits for each row of the
        // range without a bounds check.
        if (hex.size() != 2 * static_cast<std::size_t>(rows.count()))
            throw SourceFailure(t, "a run over " + std::to_string(rows.count()) + " rows needs " +
                                       std::to_string(2 * rows.count()) + " hex digits, not " +
                                       std::to_string(hex.size()));
        // The column points at the bad digit itself, while the message quotes its whole pair: for
        // i = 5 the mask gives 4, so digits 4 and 5 are shown.
        for (std::size_t i = 0; i < hex.size(); ++i)
            if (hexValue(hex[i]) < 0)
                throw SourceFailure(t.line, t.column + static_cast<int>(eq + 1 + i),
                                    quoted(hex.substr(i & ~std::size_t{1}, 2)) + " is not a hex byte");
        // The first byte of each note cell is marked as a note, so that runs are transposed like
        // written notes. With 10 parameters and 5-byte cells, bytes 10 and 15 are notes and bytes
        // 11 to 14 are not.
        const int cell = byte - layout_.parameters;
        Write w{rows,  static_cast<std::uint16_t>(byte),           0, 0,
                false, cell >= 0 && cell % layout_.cellWidth == 0, 0, nullptr};
        // This points at the token's characters and copies nothing, so they must stay alive as
        // long as the write is used.
        w.run = hex.data();
        // Applying the run skips bytes equal to this value, so it has to be the blank of this very
        // column: 255 for a parameter, the cell's own blank for a note byte.
        w.blank = layout_.blankRow[byte];
        out.push_back(w);
    }

    // Turns one note token into one write per byte of its cell. Columns are numbered from 0 here
    // and from 1 in the messages.
    void note(const Token& t, int column, const RowSpan& rows, std::vector<Write>& out) const {
        if (column >= layout_.noteColumns) {
            if (layout_.noteColumns == 0)
                throw SourceFailure(t, quoted(t.text) + " is neither a note nor name=value, and " + unitLabel(unit_) +
                                           " has no note columns");
            throw SourceFailure(t, "note column " + std::to_string(column + 1) + " of " + unitLabel(unit_) +
                                       ", which has " + std::to_string(layout_.noteColumns) + " (see voices)");
        }
        if (t.text == "...") return;  // a placeholder: this column keeps what other lines wrote
        std::array<std::uint8_t, 5> cell{};
        int width = 1;
        if (layout_.cellWidth == 5) {
            kitCell(t, cell);
            width = 5;
        } else {
            cell[0] = noteByte(t, t.text);
        }
        const int base = layout_.parameters + column * layout_.cellWidth;
        // All five bytes of a kit cell are written even when the token gives fewer, so a short
        // cell also resets slot, volume, command and value. Only byte 0 is marked as a note, which
        // keeps transposition away from the others.
        for (int b = 0; b < width; ++b)
            out.push_back({rows, static_cast<std::uint16_t>(base + b), cell[b], 0, false, b == 0, 0, nullptr});
    }

    static std::uint8_t noteByte(const Token& t, std::string_view text) {
        bool outOfRange = false;
        const auto n = parseNote(text, &outOfRange);
        if (n) return *n;
        if (outOfRange) throw SourceFailure(t, "note " + quoted(text) + " is out of range (C-0 .. B-9, or $hh)");
        throw SourceFailure(t, quoted(text) + " is not a note (C-4, F#3, === release, ... nothing) nor name=value");
    }

    // A sample kit cell: note/slot/volume/command/value, later fields optional, '-' for 255.
    static void kitCell(const Token& t, std::array<std::uint8_t, 5>& cell) {
        // Fields that are not given keep their blank values: "C-4/3/64" sets slot 3 and volume 64
        // and leaves command and value at 255.
        cell = kBlankKitCell;
        std::size_t start = 0;
        // The loop allows one field more than a cell has, so that a sixth field is reported
        // instead of being silently dropped.
        for (int field = 0; field < 6; ++field) {
            std::size_t slash = t.text.find('/', start);
            const bool last = slash == std::string_view::npos;
            if (last) slash = t.text.size();
            if (field == 5)
                throw SourceFailure(t, "a sample kit cell has at most 5 fields: note/slot/volume/command/value");
            const std::string_view part = t.text.substr(start, slash - start);
            const Token pt{part, t.line, t.column + static_cast<int>(start)};
            if (field == 0)
                cell[0] = noteByte(pt, part);
            else if (part == "-")
                cell[field] = 0xFF;
            else
                cell[field] = static_cast<std::uint8_t>(expectInteger(pt, 0, 255, "sample kit cell field"));
            if (last) break;
            start = slash + 1;
        }
    }

    const Unit& unit_;
    Layout layout_;
};

// Rows named by a row range: "N", "A-B" or "A-B/S", each below `limit`.
RowSpan rowRange(const Token& t, int limit) {
    // The token must have passed isRowRange, which makes sure there is a final ':' to cut off. The
    // step is split off before the dash is looked for: "0-12/4:" names rows 0, 4, 8 and 12.
    std::string_view spec = t.text.substr(0, t.text.size() - 1);  // without ':'
    int step = 1;
    const std::size_t slash = spec.find('/');
    if (slash != std::string_view::npos) {
        step = expectInteger({spec.substr(slash + 1), t.line, t.column + static_cast<int>(slash) + 1}, 1, 65535,
                             "row step");
        spec = spec.substr(0, slash);
    }
    const std::size_t dash = spec.find('-');
    const Token a{spec.substr(0, dash), t.line, t.column};
    const int first = expectInteger(a, 0, limit - 1, "row");
    int lastRow = first;
    // The last row may not come before the first, so a range names at least one row. Both stay
    // below the limit, which is a pattern length of at most 65535, so they fit in 16 bits.
    if (dash != std::string_view::npos)
        lastRow = expectInteger({spec.substr(dash + 1), t.line, t.column + static_cast<int>(dash) + 1}, first,
                                limit - 1, "last row");
    return {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(lastRow), static_cast<std::uint16_t>(step)};
}

// Checks only the shape, a digit in front and a colon at the end. Something like "4x:" passes and
// is then reported by rowRange at the exact place.
bool isRowRange(const Token& t) {
    return t.text.size() >= 2 && t.text.back() == ':' && t.text[0] >= '0' && t.text[0] <= '9';
}

// Reads the source once, line by line. topLevel picks the statement; for a control track or
// device, unitBody takes lines up to the matching 'end', hands pattern blocks to pattern(), and
// then has buildTable turn the play list into rows. The first mistake throws SourceFailure and
// ends the parse. The budget counters run across all units, so the limits hold for the song as a
// whole.
class Parser {
public:
    explicit Parser(std::string_view text) : lines_(text) {}

    Program parse() {
        if (lines_.done() || lines_.peek().tokens[0].text != "song")
            throw SourceFailure(lines_.done() ? 1 : lines_.peek().line, 1,
                                "song source must start with the line 'song'");
        expectCount(lines_.take(), 1, 1);
        while (!lines_.done()) topLevel(lines_.take());
        // A member is not moved implicitly on return, hence the std::move. It empties the parser's
        // program, so parse can be used only once.
        return std::move(program_);
    }

private:
    // Both bounds count the keyword itself, so a statement with one value asks for 2, 2. Too few
    // tokens are reported just after the last one, too many at the first surplus one.
    static void expectCount(const SourceLine& l, std::size_t lo, std::size_t hi) {
        const auto& t = l.tokens;
        if (t.size() < lo)
            throw SourceFailure(t.back().line, t.back().column + static_cast<int>(t.back().text.size()),
                                quoted(t[0].text) + " needs more values");
        if (t.size() > hi)
            throw SourceFailure(t[hi], "unexpected " + quoted(t[hi].text) + " after " + quoted(t[0].text));
    }

    void topLevel(const SourceLine& l) {
        const std::string_view word = l.tokens[0].text;
        const auto& t = l.tokens;
        if (t.size() >= 3 && t[1].text == "->") {
            // A route without its keyword, "pad -> chorus 200": a line whose second token is
            // the arrow is a route whatever its first word, so a device may be named `tempo`.
            route(l, 0);
        } else if (word == "tempo") {
            expectCount(l, 2, 2);
            program_.tempo = expectInteger(t[1], 0, 255, "tempo");
        } else if (word == "rowsPerBeat") {
            expectCount(l, 2, 2);
            program_.rowsPerBeat = expectInteger(t[1], 0, 255, "rows per beat");
        } else if (word == "length") {
            expectCount(l, 2, 2);
            // The length uses all 32 unsigned bits, more than the int values of the other
            // settings, so it is parsed and range-checked here.
            const auto v = parseInteger(t[1].text);
            if (!v || *v < 0 || *v > 0xFFFFFFFFll)
                throw SourceFailure(t[1], "length must be a number of rows 0..4294967295");
            program_.length = static_cast<std::uint32_t>(*v);
        } else if (word == "signature") {
            expectCount(l, 2, 2);
            std::vector<std::uint8_t> bytes;
            // Decoded into a local vector first, because the signature is a fixed array of 4 bytes
            // and the copy below relies on the size check.
            appendHex(t[1], bytes);
            if (bytes.size() != 4) throw SourceFailure(t[1], "the signature is 4 bytes (8 hex digits)");
            std::copy(bytes.begin(), bytes.end(), program_.signature.begin());
        } else if (word == "trailing") {
            expectCount(l, 2, 2);
            appendHex(t[1], program_.trailing);
        } else if (word == "control") {
            expectCount(l, 1, 1);
            if (program_.hasControl) throw SourceFailure(t[0], "the control track is already declared");
            program_.hasControl = true;
            // The opening token is kept because errors about the unit as a whole, such as a
            // missing 'end', have no better place to point at.
            program_.control.decl = t[0];
            program_.control.type = 0;
            unitBody(program_.control);
        } else if (word == "device") {
            device(l);
        } else if (word == "route") {
            route(l, 1);
        } else if (word == "order") {
            order(l);
        } else {
            throw SourceFailure(t[0], "unknown statement " + quoted(word) +
                                          " (expected tempo, rowsPerBeat, length, control, device, route, order, "
                                          "signature or trailing)");
        }
    }

    void device(const SourceLine& l) {
        expectCount(l, 3, 3);
        const auto& t = l.tokens;
        Unit u;
        u.decl = t[0];
        u.name = std::string(t[1].text);
        checkName(t[1]);
        for (const Unit& other : program_.devices)
            if (other.name == u.name) throw SourceFailure(t[1], "device " + quoted(u.name) + " is already declared");
        const auto type = typeFromKeyword(t[2].text);
        if (!type) {
            std::vector<std::string_view> keywords;
            for (const DeviceType& known : deviceTypes()) keywords.push_back(known.name);
            throw SourceFailure(t[2], "unknown device type " + quoted(t[2].text) + suggestion(t[2].text, keywords));
        }
        // The slot in the message is the one this device would get: slot 0 is the master, so with
        // two devices declared the next is slot 3.
        if (!createsDevice(*type))
            throw SourceFailure(t[2], "type " + std::to_string(*type) + " creates no device and cannot fill slot " +
                                          std::to_string(program_.devices.size() + 1));
        u.type = *type;
        // Set before the body is read, so that a device without a 'voices' line already has its
        // final layout.
        u.voices = defaultVoices(u.type);
        // With slot 0 this makes at most 255 slots, which still fits the single byte in which
        // writeSong stores the count.
        if (program_.devices.size() >= 254) throw SourceFailure(t[0], "a song holds at most 254 devices");
        unitBody(u);
        // The device joins the list only after its body is complete. Until then it stays in a
        // local variable, so references to it remain valid while its lines are parsed.
        program_.devices.push_back(std::move(u));
    }

    static bool isIdentifier(std::string_view text) {
        // The cast matters: std::isalnum is undefined for negative values, which a plain char can
        // have for bytes outside ASCII.
        const auto ok = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        return !text.empty() && std::all_of(text.begin(), text.end(), ok) &&
               !std::isdigit(static_cast<unsigned char>(text[0]));
    }

    static void checkName(const Token& t) {
        if (!isIdentifier(t.text))
            throw SourceFailure(t, "a device name is letters, digits and '_', starting with a letter");
        if (t.text == "master") throw SourceFailure(t, "'master' is the name of slot 0");
    }

    // Serves both the control track and devices. The tests on isControl make 'voices', 'range' and
    // 'extra' unknown statements in a control track.
    void unitBody(Unit& u) {
        const bool isControl = u.type == 0;
        while (true) {
            if (lines_.done()) throw SourceFailure(u.decl, unitLabel(u) + " is not closed with 'end'");
            const SourceLine l = lines_.take();
            const auto& t = l.tokens;
            const std::string_view word = t[0].text;
            if (word == "end") {
                expectCount(l, 1, 1);
                break;
            }
            if (word == "voices" && !isControl) {
                expectCount(l, 2, 2);
                // Items already parsed carry byte positions from the old layout, so a later change
                // of the voice count would leave them pointing at the wrong columns.
                if (!u.patterns.empty() || u.hasSet)
                    throw SourceFailure(t[0], "'voices' must come before set and patterns");
                // For types without voice columns the number does not change the layout, so any
                // value that fits in a byte is accepted.
                u.voices = expectInteger(t[1], 0, usesVoiceColumns(u.type) ? kMaxNoteColumns : 255, "voices");
            } else if (word == "range" && !isControl) {
                expectCount(l, 3, 3);
                u.rangeStart = expectInteger(t[1], 0, 65535, "range start");
                u.rangeEnd = expectInteger(t[2], 0, 65535, "range end");
            } else if (word == "rows") {
                expectCount(l, 2, 2);
                u.rows = expectInteger(t[1], 0, 65535, "rows");
                // The count can be checked only when the whole play list is known, so the token is
                // kept for buildTable's error.
                u.rowsToken = t[1];
            } else if (word == "extra" && !isControl) {
                expectCount(l, 2, 2);
                if (u.type != 18 && u.type != 21 && u.type != 23)
                    throw SourceFailure(t[0], "only sampleKit, granular and bankGranular devices carry extra data");
                // Repeated lines are joined in order, as with 'trailing'.
                appendHex(t[1], u.extra);
            } else if (word == "set") {
                // Recorded even if no items follow, because a 'set' line alone gives the unit one
                // row.
                u.hasSet = true;
                ItemParser(u).parse(t, 1, RowSpan{}, u.setWrites);
            } else if (word == "pattern") {
                pattern(u, l);
            } else if (word == "play") {
                expectCount(l, 2, 65535);
                // Several 'play' lines form one list, each going on where the previous one
                // stopped.
                for (std::size_t i = 1; i < t.size(); ++i) u.play.push_back(playItem(t[i]));
            } else if (word == "at") {
                expectCount(l, 3, 65535);
                const int row = expectInteger(t[1], 0, 65535, "row");
                for (std::size_t i = 2; i < t.size(); ++i) {
                    u.play.push_back(playItem(t[i]));
                    // Only the first item carries the row. With a pattern a of 8 rows, "at 16 a b"
                    // places a at row 16 and b at row 24.
                    u.play.back().at = i == 2 ? row : -2;  // -2: follows the previous item of the line
                }
            } else {
                throw SourceFailure(t[0], "unknown statement " + quoted(word) + " in " + unitLabel(u));
            }
        }
        // Done only at 'end', so 'play', 'at' and 'rows' may come before the patterns they depend
        // on.
        buildTable(u);
    }

    void pattern(Unit& u, const SourceLine& l) {
        expectCount(l, 3, 3);
        Pattern p;
        p.name = std::string(l.tokens[1].text);
        if (p.name == "rest") throw SourceFailure(l.tokens[1], "'rest' is the empty row of play lists");
        // The rule also keeps '*', '+' and '-' out of names, which playItem needs to split an item
        // without ambiguity.
        if (!isIdentifier(p.name))
            throw SourceFailure(l.tokens[1], "a pattern name is letters, digits and '_', starting with a letter");
        for (const Pattern& other : u.patterns)
            if (other.name == p.name)
                throw SourceFailure(l.tokens[1], "pattern " + quoted(p.name) + " is already declared");
        p.length = expectInteger(l.tokens[2], 1, 65535, "pattern length");
        const ItemParser items(u);
        while (true) {
            if (lines_.done())
                throw SourceFailure(l.tokens[0], "pattern " + quoted(p.name) + " is not closed with 'end'");
            const SourceLine row = lines_.take();
            if (row.tokens[0].text == "end") {
                expectCount(row, 1, 1);
                break;
            }
            if (!isRowRange(row.tokens[0]))
                throw SourceFailure(row.tokens[0], "expected a row such as '4:' or '0-15:' (or 'end'), not " +
                                                       quoted(row.tokens[0].text));
            // Writes keep the order of the source, and where two of them set the same byte the
            // later one wins.
            items.parse(row.tokens, 1, rowRange(row.tokens[0], p.length), p.writes);
        }
        // Counts the bytes one playing may write: a parameter over 16 rows and a kit cell on a
        // single row make 16 + 5 = 21. The write budget is checked with this number before any row
        // exists.
        for (const Write& w : p.writes) p.rowWrites += static_cast<std::uint64_t>(w.rows.count());
        u.patterns.push_back(std::move(p));
    }

    // NAME, NAME+T, NAME-T, NAME*K, NAME+T*K; rest or rest*N.
    static PlayItem playItem(const Token& t) {
        PlayItem item;
        item.token = t;
        std::string_view text = t.text;
        // The item is taken apart from its end: repeat count, then transposition, then name.
        // "lead-12*4" gives 4 repeats, a transposition of -12 and the pattern "lead".
        const std::size_t star = text.find('*');
        if (star != std::string_view::npos) {
            item.repeat = expectInteger({text.substr(star + 1), t.line, t.column + static_cast<int>(star) + 1}, 1,
                                        65535, "repeat count");
            text = text.substr(0, star);
        }
        const std::size_t sign = text.find_first_of("+-");
        if (sign != std::string_view::npos) {
            const std::string_view amount = text.substr(sign + 1);
            const int v = expectInteger({amount, t.line, t.column + static_cast<int>(sign) + 1}, 0, 119,
                                        "transposition");
            // The amount was read without its sign, within 0..119, and gets the sign back here.
            item.transpose = text[sign] == '-' ? -v : v;
            text = text.substr(0, sign);
        }
        if (text.empty()) throw SourceFailure(t, "expected a pattern name in " + quoted(t.text));
        // A rest leaves the pattern name empty, which patternOf and walkPlayList take as rows
        // without a pattern.
        if (text != "rest")
            item.pattern = std::string(text);
        else if (item.transpose != 0)
            throw SourceFailure(t, "a rest cannot be transposed");
        return item;
    }

    // Null means a rest; a name without a pattern throws instead. The pointer leads into the
    // unit's pattern list, so the list must not grow while it is in use.
    const Pattern* patternOf(const Unit& u, const PlayItem& item) const {
        if (item.pattern.empty()) return nullptr;
        for (const Pattern& q : u.patterns)
            if (q.name == item.pattern) return &q;
        throw SourceFailure(item.token, "no pattern " + quoted(item.pattern) + " in " + unitLabel(u));
    }

    // The play list walked once to count what it places and writes, against the budgets,
    // before any row is made; `place` then sees each placement in order.
    template <typename Place>
    long walkPlayList(const Unit& u, Place&& place) const {
        // `longest` is the furthest row reached, not a sum. If a has 16 rows and b has 8, "play a
        // a" with "at 40 b" leaves the cursors at 32 and 48 and returns 48; rows 32 to 39 stay
        // blank.
        long playCursor = 0, lineCursor = 0, longest = 0;
        for (const PlayItem& item : u.play) {
            // `play` items continue the play list; `at` lines overlay from their own row.
            if (item.at >= 0) lineCursor = item.at;
            // A reference, so that the step below moves the right cursor: overlays leave the
            // position of the play list untouched.
            long& cursor = item.at == -1 ? playCursor : lineCursor;
            const Pattern* p = patternOf(u, item);
            const long step = p ? p->length : 1;
            // Checked before the callback runs, so `place` is never given an item that would end
            // past the limit.
            if (cursor + step * item.repeat > 65535) throw SourceFailure(item.token, "the play list passes 65535 rows");
            if (p) place(*p, item, cursor);
            cursor += step * item.repeat;
            longest = std::max(longest, cursor);
        }
        return longest;
    }

    // Walks the play list twice: first to count rows, placements and writes against the limits,
    // then to fill the table. The table is allocated in between, so an oversized song is refused
    // before its rows take up memory.
    void buildTable(Unit& u) {
        const Layout layout = layoutOf(u.type, u.voices);
        std::uint64_t placements = 0;
        const long longest = walkPlayList(u, [&](const Pattern& p, const PlayItem& item, long) {
            placements += static_cast<std::uint64_t>(item.repeat);
            // The local count sizes this unit's placement list; the member goes on from earlier
            // units, as the limit is for the song.
            placements_ += static_cast<std::uint64_t>(item.repeat);
            // A pattern that writes 21 bytes and is played 4 times adds 84.
            writes_ += p.rowWrites * static_cast<std::uint64_t>(item.repeat);
            if (placements_ > kMaxPlacements)
                throw SourceFailure(item.token, "the song places more than " + std::to_string(kMaxPlacements) +
                                                    " patterns, the limit of the song compiler");
            if (writes_ > kMaxCompiledWrites)
                throw SourceFailure(item.token,
                                    "the song's patterns write more than " + std::to_string(kMaxCompiledWrites) +
                                        " row bytes (" + std::to_string(kMaxCompiledWrites >> 20) +
                                        " Mi), the limit of the song compiler (" + quoted(p.name) + " writes " +
                                        std::to_string(p.rowWrites) + " each time it is played)");
        });
        int count = static_cast<int>(longest);
        // A 'set' needs a row to write to, so a unit with nothing else has exactly one. Without
        // 'set', 'play', 'at' or 'rows' it has none.
        if (u.hasSet) count = std::max(count, 1);
        if (u.rows) {
            if (*u.rows < count)
                throw SourceFailure(u.rowsToken, unitLabel(u) + " plays " + std::to_string(count) +
                                                     " rows, more than rows " + std::to_string(*u.rows));
            // A larger 'rows' value extends the unit with blank rows at the end.
            count = *u.rows;
        }
        // The rows of every device so far, against the blob budget, before they are made.
        rowBytes_ += static_cast<std::size_t>(count) * layout.blankRow.size();
        if (rowBytes_ > kMaxSongBytes)
            throw SourceFailure(u.decl, "the song's rows pass " + std::to_string(kMaxSongBytes >> 20) +
                                            " MiB, the limit for a song blob (" + unitLabel(u) + " has " +
                                            std::to_string(count) + " rows of " +
                                            std::to_string(layout.blankRow.size()) + " bytes)");
        u.width = layout.blankRow.size();
        u.rowCount = static_cast<std::size_t>(count);
        u.table.resize(static_cast<std::size_t>(count) * u.width);
        // Each row starts out blank, so bytes that no write touches mean "keep" for parameters and
        // "nothing" for notes.
        for (int r = 0; r < count; ++r)
            std::copy(layout.blankRow.begin(), layout.blankRow.end(), u.table.begin() + r * u.width);
        // Without a transposition the note byte is returned untouched and transposeNote is not
        // asked about it.
        auto transposed = [&](std::uint8_t v, int transpose, const Token& where) {
            if (transpose == 0) return v;
            const auto moved = transposeNote(v, transpose);
            if (!moved)
                throw SourceFailure(where, "transposing by " + std::to_string(transpose) + " moves note " +
                                               formatNote(v) + " out of range");
            return *moved;
        };
        auto apply = [&](const Write& w, int at, int transpose, const Token& where) {
            // A plain note is transposed once for all its rows; the notes of a run differ from row
            // to row and are handled in the loop.
            const std::uint8_t v = w.note ? transposed(w.value, transpose, where) : w.value;
            const int n = w.rows.count();
            for (int k = 0; k < n; ++k) {
                // Placed at 32, the range 0-12/4 writes rows 32, 36, 40 and 44. This stays inside
                // the table because pattern rows lie below the pattern's length and the table
                // reaches at least to the end of the longest placement.
                const std::size_t row = static_cast<std::size_t>(at + w.rows.first + k * w.rows.step);
                std::uint8_t value = v;
                if (w.run) {
                    value = w.valueAt(k);
                    // A blank byte in a run means "not set here" and must not erase what an
                    // earlier write left. The run "ff20" on a parameter writes only its second
                    // row, with 32. The test comes before transposing, so empty note bytes are not
                    // moved.
                    if (value == w.blank) continue;
                    if (w.note) value = transposed(value, transpose, where);
                } else if (w.ramp) {
                    value = w.valueAt(k);
                }
                u.table[row * u.width + w.byte] = value;
            }
        };
        // Applied before the patterns, so a pattern that sets the same byte in the first row
        // overrides it.
        for (const Write& w : u.setWrites) apply(w, 0, 0, u.decl);
        u.placements.reserve(placements);
        // Items are applied in source order, so an 'at' line after 'play' overlays the rows
        // already written. Transposition is first tried here, so this walk can still fail on a
        // note that leaves the range.
        walkPlayList(u, [&](const Pattern& p, const PlayItem& item, long cursor) {
            for (int k = 0; k < item.repeat; ++k) {
                // Each repeat starts one pattern length after the last: from row 16, three
                // playings of an 8-row pattern begin at 16, 24 and 32.
                const int at = static_cast<int>(cursor + static_cast<long>(k) * p.length);
                for (const Write& w : p.writes) apply(w, at, item.transpose, item.token);
                u.placements.push_back({at, p.length, p.name});
            }
        });
    }

    // [route] SOURCE -> DESTINATION [AMOUNT]; `first` is the index of SOURCE.
    void route(const SourceLine& l, std::size_t first) {
        // `first` is 1 with the keyword and 0 without it, so the bounds shift along and allow one
        // optional amount.
        expectCount(l, first + 3, first + 4);
        const auto& t = l.tokens;
        if (t[first + 1].text != "->")
            throw SourceFailure(t[first + 1], "expected '->' in route SOURCE -> DESTINATION [AMOUNT]");
        Route r{t[first], t[first + 2], 255};
        if (t.size() == first + 4) r.amount = expectInteger(t[first + 3], 0, 255, "amount");
        program_.routes.push_back(r);
    }

    void order(const SourceLine& l) {
        if (program_.hasOrder) throw SourceFailure(l.tokens[0], "the processing order is already given");
        program_.hasOrder = true;
        program_.orderToken = l.tokens[0];
        const auto& t = l.tokens;
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i].text == "last") {
                // 'last' must be followed by exactly one value that ends the line. In "order a b
                // last 3" it has index 3, so the line must have 5 tokens.
                expectCount(l, i + 2, i + 2);
                program_.orderLast = expectInteger(t[i + 1], 0, 255, "last order entry");
                break;
            }
            program_.order.push_back(t[i]);
        }
    }

    SourceLines lines_;
    Program program_;
    // Bytes of all rows so far, including the control track. Like the two counters below, it is
    // never reset between units.
    std::size_t rowBytes_ = 0;
    std::uint64_t writes_ = 0;      // row bytes the placed patterns write, counted before they are made
    std::uint64_t placements_ = 0;  // patterns placed
};

}  // namespace

// Each call gets a new Parser, since parse moves the program out and the budget counters only
// grow.
Program parseProgram(std::string_view text) { return Parser(text).parse(); }

}  // namespace vexa::synth::source
