#pragma once
// The table of the presentation's GPU programs (the rows are kept in shaders/programs.def):
// each program's name, stage, what uses it and its HLSL text. Each text is stored as its
// characters without a terminating zero, immediately followed by its byte length as a
// little-endian 32-bit value; `text` returns it with that stored length, so `text.data()`
// and `text.size()` go straight to `compile`.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vexa::shaders {

enum class Stage : std::uint8_t {
    Compute,      // entry point "main", dispatched over its output target
    VertexPixel,  // entry points "vs_main" and "ps_main", drawn
};

enum class Program : std::uint8_t {
#define VEXA_PROGRAM(id, file, stage, use) id,
#include "shaders/programs.def"
#undef VEXA_PROGRAM
};

namespace embedded {
#define VEXA_PROGRAM(id, file, stage, use) std::string_view id();
#include "shaders/programs.def"
#undef VEXA_PROGRAM
}  // namespace embedded

struct ProgramRow {
    Program id;
    const char* name;  // the file's name without ".hlsl"
    Stage stage;
    const char* usedBy;
    std::string_view (*text)();
};

inline constexpr ProgramRow programTable[] = {
#define VEXA_PROGRAM(id, file, stage, use) {Program::id, #file, Stage::stage, use, embedded::id},
#include "shaders/programs.def"
#undef VEXA_PROGRAM
};

inline constexpr std::size_t programCount = sizeof programTable / sizeof programTable[0];

constexpr std::size_t index(Program program) { return static_cast<std::size_t>(program); }
constexpr const ProgramRow& row(Program program) { return programTable[index(program)]; }
inline std::string_view text(Program program) { return row(program).text(); }
constexpr std::span<const ProgramRow> programs() { return programTable; }

}  // namespace vexa::shaders
