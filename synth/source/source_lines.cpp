/*
 * Cuts source text into positioned tokens and turns single tokens into numbers or bytes.
 * SourceLines reads one line ahead: its constructor and take() both call advance(), which leaves
 * the next line holding tokens in pending_, or nothing at the end of the text. Tokens are views
 * into the caller's text, so that text must outlive them.
 */
#include "synth/source/source_lines.h"

#include <charconv>

#include "runtime/printable.h"

namespace vexa::synth::source {

// Call only while done() is false, because pending_ is dereferenced unchecked. The line is moved
// out before advance() resets pending_.
SourceLine SourceLines::take() {
    SourceLine line = std::move(*pending_);
    advance();
    return line;
}

void SourceLines::advance() {
    pending_.reset();
    while (!ended_ && pos_ <= text_.size()) {
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        const std::string_view line = text_.substr(pos_, end - pos_);
        const int lineNumber = ++lineNumber_;
        pos_ = end + 1;
        if (end == text_.size()) ended_ = true;
        SourceLine out;
        out.line = lineNumber;
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '#') break;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            // Columns count bytes from 1, so a tab advances the column by one.
            out.tokens.push_back({line.substr(i, j - i), lineNumber, static_cast<int>(i) + 1});
            i = j;
        }
        if (!out.tokens.empty()) {
            pending_ = std::move(out);
            return;
        }
    }
}

std::vector<SourceLine> splitLines(std::string_view text) {
    std::vector<SourceLine> lines;
    for (SourceLines reader(text); !reader.done();) lines.push_back(reader.take());
    return lines;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // The limit applies after the prefix is gone: twelve digits, even hex ones (below 2^48), fit
    // in 64 bits. A bare "0x" keeps base 10 and fails below, at the x.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Parsing must consume the whole text; "12k" stops at the k and yields nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int expectInteger(const Token& t, std::int64_t lo, std::int64_t hi, std::string_view what) {
    const auto value = parseInteger(t.text);
    if (!value) throw SourceFailure(t, std::string(what) + " must be a number, not " + quoted(t.text));
    if (*value < lo || *value > hi)
        throw SourceFailure(t, std::string(what) + " " + std::to_string(*value) + " is out of range " +
                                   std::to_string(lo) + ".." + std::to_string(hi));
    // Lossless only while the caller's lo and hi themselves fit an int.
    return static_cast<int>(*value);
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void appendHex(const Token& t, std::vector<std::uint8_t>& out) {
    if (t.text.size() % 2 != 0) throw SourceFailure(t, "hex data needs an even number of digits");
    for (std::size_t i = 0; i < t.text.size(); i += 2) {
        const int hi = hexDigit(t.text[i]);
        const int lo = hexDigit(t.text[i + 1]);
        // The error points at the pair, not the token: with the token at column 5, a bad second
        // pair (i = 2) reports column 7. Pairs before it are already in `out`.
        if (hi < 0 || lo < 0)
            throw SourceFailure(t.line, t.column + static_cast<int>(i),
                                quoted(t.text.substr(i, 2)) + " is not a hex byte");
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
}

}  // namespace vexa::synth::source
