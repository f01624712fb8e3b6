#pragma once
// Splits song source into lines of whitespace-separated tokens, each with its position;
// a token starting with `#` starts a comment that runs
// to the end of the line (so "F#3" is a note, not a comment).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::synth::source {

struct Token {
    std::string_view text;
    int line = 0;
    int column = 0;
};

struct SourceLine {
    std::vector<Token> tokens;
    int line = 0;
};

// The lines that hold tokens, one at a time: only the line being read is held, so reading a
// long source costs the memory of its longest line.
class SourceLines {
public:
    explicit SourceLines(std::string_view text) : text_(text) { advance(); }
    bool done() const { return !pending_.has_value(); }
    const SourceLine& peek() const { return *pending_; }
    SourceLine take();

private:
    void advance();
    std::string_view text_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
    bool ended_ = false;
    std::optional<SourceLine> pending_;
};

std::vector<SourceLine> splitLines(std::string_view text);

// A compile error at a place in the source; caught by compileSource.
struct SourceFailure : std::runtime_error {
    SourceFailure(int l, int c, const std::string& message) : std::runtime_error(message), line(l), column(c) {}
    SourceFailure(const Token& t, const std::string& message) : SourceFailure(t.line, t.column, message) {}
    int line;
    int column;
};

// A decimal or 0x-prefixed integer, nothing if the text is not one.
std::optional<std::int64_t> parseInteger(std::string_view text);
// An integer token in lo..hi; throws SourceFailure naming `what` otherwise.
int expectInteger(const Token& t, std::int64_t lo, std::int64_t hi, std::string_view what);
// Hex digit pairs ("0a1B..."), appended to `out`; throws on odd length or a non-hex digit.
void appendHex(const Token& t, std::vector<std::uint8_t>& out);

}  // namespace vexa::synth::source
