#pragma once
// What the song compiler holds between its two halves: the parser (song_parser.cpp) reads
// source lines into a Program, every unit's rows already built from its patterns, and the
// assembly (song_assembly.cpp) resolves routes and the processing order and writes the blob.
// Both throw SourceFailure at the first error. Internal to the compiler.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "synth/source/song_source.h"
#include "runtime/printable.h"
#include "synth/source/source_lines.h"

namespace vexa::synth::source {

// Rows first, first + step, ... up to last.
struct RowSpan {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::uint16_t step = 1;
    int count() const { return (last - first) / step + 1; }
};

// One item of a row line: a byte set on every row of a span, or a ramp over them. Kept as
// written, so a line over many rows costs one entry; the rows are only made when a pattern
// is placed, after the compiler has counted what that costs. 24 bytes: one per item of a
// source, the most numerous thing the compiler holds.
struct Write {
    RowSpan rows;
    std::uint16_t byte = 0;
    std::uint8_t value = 0;
    std::uint8_t to = 0;  // the last value of a ramp
    bool ramp = false;
    bool note = false;
    // A run, @BYTE=HEX: one value per row, as hex digits in the source; a value equal to the
    // byte's empty one (`blank`) leaves its row as it is.
    std::uint8_t blank = 0;
    const char* run = nullptr;  // 2 x rows.count() hex digits in the source text
    std::uint8_t valueAt(int k) const;
};
static_assert(sizeof(Write) <= 24);

struct Pattern {
    std::string name;
    int length = 0;
    std::vector<Write> writes;
    std::uint64_t rowWrites = 0;  // bytes one placement writes
};

struct PlayItem {
    Token token;
    int at = -1;          // first row of an `at` line; -1 continues the play list
    std::string pattern;  // empty for rest
    int transpose = 0;
    int repeat = 1;
};

struct Unit {
    Token decl;
    std::string name;
    int type = 0;
    int voices = 0;
    int rangeStart = 0;
    int rangeEnd = 65535;
    std::optional<int> rows;
    Token rowsToken;
    std::vector<std::uint8_t> extra;
    bool hasSet = false;
    std::vector<Write> setWrites;
    std::vector<Pattern> patterns;
    std::vector<PlayItem> play;
    std::vector<std::uint8_t> table;  // built rows, row-major, `width` bytes each
    std::size_t width = 0;
    std::size_t rowCount = 0;
    std::vector<PatternPlacement> placements;  // where the play list put each pattern
};

struct Route {
    Token source, destination;
    int amount = 255;
};

struct Program {
    std::array<std::uint8_t, 4> signature = {'K', 'S', 'B', 0};
    int tempo = 120;
    int rowsPerBeat = 4;
    std::optional<std::uint32_t> length;
    std::vector<std::uint8_t> trailing;
    Unit control;
    bool hasControl = false;
    std::vector<Unit> devices;  // slots 1..
    std::vector<Route> routes;
    std::vector<Token> order;
    bool hasOrder = false;
    Token orderToken;
    int orderLast = 0;
};

using vexa::quoted;  // runtime/printable.h: tokens in messages, cut short and escaped
// "the control track" or the unit's type and name, for messages.
std::string unitLabel(const Unit& u);

// The whole source as a Program.
Program parseProgram(std::string_view text);
// The blob; `blockStarts` receives the offset of each device block.
std::vector<std::uint8_t> assembleProgram(Program& program, std::vector<std::size_t>& blockStarts);

}  // namespace vexa::synth::source
