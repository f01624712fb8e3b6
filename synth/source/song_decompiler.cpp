// Writes any song the reader accepts as source text that compiles back to the same bytes:
// named parameters and tracker notes where they fit, explicit forms (hex, raw note bytes,
// an explicit order) wherever the readable defaults would not give the stored bytes.
#include <map>

#include "synth/device_types.h"
#include "synth/source/note_names.h"
#include "synth/source/parameter_catalog.h"
#include "synth/source/song_layout.h"
#include "synth/source/song_source.h"

namespace vexa::synth::source {

namespace {

// Length of the patterns cut from the table; only the last one may be shorter. The compiled bytes
// do not depend on it, because the chunks cover all rows in order whatever the size.
constexpr std::size_t kPatternRows = 64;

using Rows = std::vector<std::vector<std::uint8_t>>;

std::string hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The short form, just the note, is used only when bytes 1 to 4 equal kBlankKitCell, because the
// parser fills omitted fields from that same array. Otherwise all four follow the note: 2, 64,
// 255, 255 become /2/64/-/-.
std::string kitCell(const std::uint8_t* cell) {
    bool plain = true;
    for (int b = 1; b < 5; ++b) plain = plain && cell[b] == kBlankKitCell[b];
    std::string s = formatNote(cell[0]);
    if (plain) return s;
    for (int b = 1; b < 5; ++b) s += "/" + (cell[b] == 0xFF ? std::string("-") : std::to_string(cell[b]));
    return s;
}

// The items of one row: note cells up to the last used one, then the parameters it sets.
std::string rowItems(int type, const Layout& layout, const std::vector<std::uint8_t>& row) {
    std::string s;
    int lastCell = -1;
    // Any byte that differs from the blank row makes a cell count as used, so a kit cell with a
    // volume but no note is kept. Blank cells in front of it are written too, because the parser
    // assigns note columns by counting the note items from the left.
    for (int c = 0; c < layout.noteColumns; ++c)
        for (int b = 0; b < layout.cellWidth; ++b) {
            const int at = layout.parameters + c * layout.cellWidth + b;
            if (row[at] != layout.blankRow[at]) lastCell = c;
        }
    for (int c = 0; c <= lastCell; ++c) {
        const std::uint8_t* cell = row.data() + layout.parameters + c * layout.cellWidth;
        s += " " + (layout.cellWidth == 5 ? kitCell(cell) : formatNote(cell[0]));
    }
    const auto names = parameterNames(type);
    // 0xFF means that the row leaves the parameter alone, which the text expresses by omission;
    // the parser takes values only up to 254.
    for (int j = 0; j < layout.parameters; ++j)
        if (row[j] != 0xFF) s += " " + std::string(names[j]) + "=" + std::to_string(row[j]);
    return s;
}

// Linear ramps (or constant runs) of at least kShortestRamp rows in which a parameter is set
// on every row: the longest one from each row, searched from the end of the run downwards.
// Each ramp is a pattern and a placement of its own (about 90 characters at most), so the
// shortest one bounds what ramps cost: at most one placement and 2.3 characters per 40 bytes
// of rows, within the compiler's budgets and the source limit.
constexpr int kShortestRamp = 40;

// Linear ramps (or constant runs) of at least three rows in which a parameter is set on
// every row: the longest one from each row, searched from the end of the run downwards.
struct Ramp {
    int first, last, column, from, to;
};

std::vector<Ramp> findRamps(const Layout& layout, const Rows& rows) {
    // Bounds on the search: only readability depends on them, never the bytes.
    constexpr int kLongestSearch = 256;  // candidates tried per start
    long budget = 4'000'000;             // comparisons per device
    std::vector<Ramp> ramps;
    const int n = static_cast<int>(rows.size());
    for (int j = 0; j < layout.parameters; ++j) {
        for (int r = 0; r < n; ++r) {
            if (rows[r][j] == 0xFF) continue;
            int runEnd = r;
            while (runEnd + 1 < n && rows[runEnd + 1][j] != 0xFF) ++runEnd;
            int best = -1;
            for (int e = runEnd; e >= r + kShortestRamp - 1 && e > runEnd - kLongestSearch && best < 0; --e) {
                bool ramp = true;
                for (int k = 1; k < e - r && ramp && budget > 0; ++k, --budget)
                    ramp = rampValue(rows[r][j], rows[e][j], k, e - r + 1) == rows[r + k][j];
                if (budget <= 0) return ramps;
                if (ramp) best = e;
            }
            if (best < 0) {
                r = runEnd;
                continue;
            }
            ramps.push_back({r, best, j, rows[r][j], rows[best][j]});
            r = best;
        }
    }
    return ramps;
}

// A chunk whose readable rows would take more than kReadableBytes characters a byte is
// written as runs, one line of hex per byte of the record that it uses: 2 characters a byte
// and a line's start. So no source is more than kMaxSourceBytes / kMaxSongBytes times its blob.
constexpr std::size_t kReadableBytes = 2;

std::string runs(const Layout& layout, const Rows& chunk) {
    std::string out;
    const std::string range = chunk.size() == 1 ? "0:" : "0-" + std::to_string(chunk.size() - 1) + ":";
    for (std::size_t j = 0; j < layout.blankRow.size(); ++j) {
        std::vector<std::uint8_t> column;
        bool used = false;
        for (const auto& row : chunk) {
            column.push_back(row[j]);
            used = used || row[j] != layout.blankRow[j];
        }
        if (used) out += "    " + range + " @" + std::to_string(j) + "=" + hex(column) + "\n";
    }
    return out;
}

// Turns bytes stored column by column into rows: row i of column j sits at i + j * count. With 4
// rows, row 1 of column 2 is byte 9. `columns` must hold at least count * width bytes.
Rows rowTable(std::span<const std::uint8_t> columns, std::size_t count, std::size_t width) {
    Rows rows(count, std::vector<std::uint8_t>(width));
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < width; ++j) rows[i][j] = columns[i + j * count];
    return rows;
}

// set for a single row; otherwise patterns of up to 64 rows (identical ones shared, empty
// ones played as rests) and the play list.
std::string unitBody(int type, const Layout& layout, const Rows& rows) {
    std::string out;
    if (rows.empty()) return out;
    if (rows.size() == 1) return "  set" + rowItems(type, layout, rows[0]) + "\n";
    // Ramps become patterns of their own, placed with `at` over the rows they came from.
    Rows rest = rows;
    std::map<std::pair<int, int>, std::string> rampItems;
    const auto names = parameterNames(type);
    for (const Ramp& r : findRamps(layout, rows)) {
        rampItems[{r.first, r.last}] += " " + std::string(names[r.column]) + "=" + std::to_string(r.from) +
                                        (r.from == r.to ? "" : ".." + std::to_string(r.to));
        for (int k = r.first; k <= r.last; ++k) rest[k][r.column] = 0xFF;
    }
    std::string placements;
    int rampCount = 0;
    for (const auto& [range, items] : rampItems) {
        const std::string name = "ramp" + std::to_string(++rampCount);
        out += "  pattern " + name + " " + std::to_string(range.second - range.first + 1) + "\n    0-" +
               std::to_string(range.second - range.first) + ":" + items + "\n  end\n";
        placements += "  at " + std::to_string(range.first) + " " + name + "\n";
    }
    // The first row's settings go to a `set` line, so the opening pattern can repeat later.
    std::string set;
    for (int j = 0; j < layout.parameters; ++j)
        if (rest[0][j] != 0xFF) {
            set += " " + std::string(names[j]) + "=" + std::to_string(rest[0][j]);
            rest[0][j] = 0xFF;
        }
    if (!set.empty()) out = "  set" + set + "\n" + out;
    std::vector<Rows> patterns;
    std::vector<std::string> play;  // one entry per chunk
    for (std::size_t start = 0; start < rows.size(); start += kPatternRows) {
        const std::size_t end = std::min(rows.size(), start + kPatternRows);
        Rows chunk(rest.begin() + start, rest.begin() + end);
        bool blank = true;
        for (const auto& r : chunk) blank = blank && r == layout.blankRow;
        if (blank) {
            play.push_back(chunk.size() == 1 ? "rest" : "rest*" + std::to_string(chunk.size()));
            continue;
        }
        std::size_t index = 0;
        while (index < patterns.size() && patterns[index] != chunk) ++index;
        if (index == patterns.size()) {
            std::string body;
            for (std::size_t r = 0; r < chunk.size(); ++r)
                if (chunk[r] != layout.blankRow)
                    body += "    " + std::to_string(r) + ":" + rowItems(type, layout, chunk[r]) + "\n";
            if (body.size() > kReadableBytes * chunk.size() * layout.blankRow.size()) body = runs(layout, chunk);
            out += "  pattern p" + std::to_string(index + 1) + " " + std::to_string(chunk.size()) + "\n" + body +
                   "  end\n";
            patterns.push_back(std::move(chunk));
        }
        play.push_back("p" + std::to_string(index + 1));
    }
    out += "  play";
    for (std::size_t i = 0; i < play.size();) {
        std::size_t j = i;
        while (j < play.size() && play[j] == play[i] && play[i].find('*') == std::string::npos) ++j;
        if (j == i) j = i + 1;
        out += " " + play[i] + (j - i > 1 ? "*" + std::to_string(j - i) : "");
        i = j;
    }
    return out + "\n" + placements;
}

}  // namespace

std::vector<std::string> defaultSlotNames(const Song& song) {
    std::vector<std::string> names(song.deviceCount);
    names[0] = "master";
    std::map<int, int> perType;
    for (int s = 1; s < song.deviceCount; ++s) {
        const int type = song.deviceTypes[s];
        names[s] = std::string(typeKeyword(type)) + std::to_string(++perType[type]);
    }
    return names;
}

std::string decompileSong(const Song& song) {
    const int n = song.deviceCount;
    const std::vector<std::string> names = defaultSlotNames(song);

    std::string out = "song\n";
    out += "tempo " + std::to_string(song.tempo) + "\n";
    out += "rowsPerBeat " + std::to_string(song.rowsPerBeat) + "\n";
    out += "length " + std::to_string(song.songLength) + "\n";
    if (!(song.bytes[0] == 'K' && song.bytes[1] == 'S' && song.bytes[2] == 'B' && song.bytes[3] == 0))
        out += "signature " + hex(song.at(0, 4)) + "\n";

    if (song.control.rows() > 0) {
        Rows control(song.control.rows(), std::vector<std::uint8_t>(3));
        for (std::size_t i = 0; i < song.control.rows(); ++i)
            control[i] = {song.control.masterVolume[i], song.control.rowsPerBeat[i], song.control.tempo[i]};
        out += "\ncontrol\n" + unitBody(0, layoutOf(0, 0), control) + "end\n";
    }

    for (int s = 1; s < n; ++s) {
        const DeviceBlock& b = song.blocks[s];
        out += "\n# slot " + std::to_string(s) + "\n";
        out += "device " + names[s] + " " + std::string(typeKeyword(b.type)) + "\n";
        // Written ahead of everything that holds note cells, as the parser demands, and left out
        // when it equals the value the parser starts from.
        if (b.voiceColumns != defaultVoices(b.type)) out += "  voices " + std::to_string(b.voiceColumns) + "\n";
        if (b.rangeStart != 0 || b.rangeEnd != 65535)
            out += "  range " + std::to_string(b.rangeStart) + " " + std::to_string(b.rangeEnd) + "\n";
        const auto extra = song.extra(b);
        for (std::size_t i = 0; i < extra.size(); i += 64)
            out += "  extra " + hex(extra.subspan(i, std::min<std::size_t>(64, extra.size() - i))) + "\n";
        const Rows rows = rowTable(song.rows(b), b.rowCount, b.recordSize);
        out += unitBody(b.type, layoutOf(b.type, b.voiceColumns), rows) + "end\n";
    }

    if (!song.connections.empty()) out += "\n";
    std::vector<std::array<int, 3>> connections;
    for (const Connection& c : song.connections) {
        out += "route " + names[c.source] + " -> " + names[c.destination];
        if (c.amount != 255) out += " " + std::to_string(c.amount);
        out += "\n";
        connections.push_back({c.source, c.destination, c.amount});
    }

    std::vector<std::uint8_t> derived;
    const bool acyclic = derivedOrder(n, connections, derived);
    // The final entry is split off because derivedOrder yields only the n - 1 devices. An `order`
    // line is needed when the routes form a cycle, when the stored order differs from the derived
    // one, or when the final entry is not 0.
    const std::vector<std::uint8_t> stored(song.processingOrder.begin(), song.processingOrder.end() - 1);
    const int last = song.processingOrder.back();
    if (!acyclic || derived != stored || last != 0) {
        out += "\norder";
        for (std::uint8_t slot : stored) out += " " + names[slot];
        if (last != 0) out += " last " + std::to_string(last);
        out += "\n";
    }
    if (song.endOffset < song.bytes.size()) {
        const auto rest = song.at(song.endOffset, song.bytes.size() - song.endOffset);
        for (std::size_t i = 0; i < rest.size(); i += 64)
            out += "trailing " + hex(rest.subspan(i, std::min<std::size_t>(64, rest.size() - i))) + "\n";
    }
    return out;
}

}  // namespace vexa::synth::source
