/*
 * Bounds how many tokens a program text would expand to without building the expansion. The text
 * is cut into logical lines: each #define goes into a table of macros, and the lines that are no
 * directives are gathered as plain text. A macro's size is worked out once, by recursion through
 * the macros its body names, and then reused. The macros are checked first, in the order written,
 * then the plain text, and the first count past the limit becomes the returned message.
 */
#include "content/program_macros.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <vector>

#include "runtime/printable.h"

namespace vexa {

namespace {

// One above the limit, so a count that has stopped here still compares as greater than
// maxMacroTokens.
constexpr std::uint64_t cap = maxMacroTokens + 1;  // counts stop here: past the limit
constexpr int maxDepth = 200;                      // calls inside calls, macros through macros
constexpr std::size_t maxParameters = 256;

// Both operands are at most `cap`, so the sum cannot wrap before it is cut.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return std::min(cap, a + b); }
// The division tests for overflow before multiplying: with a = 1024 and b = 2000, cap / a is 1024,
// so the result is `cap`. A zero `a` skips the division.
std::uint64_t multiply(std::uint64_t a, std::uint64_t b) { return a != 0 && b > cap / a ? cap : std::min(cap, a * b); }

// The cast matters: std::isalpha is undefined for a negative char, which a byte above 127 can be.
bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Identifiers, numbers and strings as one token each, any other character as one.
std::vector<std::string_view> tokens(std::string_view text) {
    // The views point into `text`, which must outlive them. "A(1.5, x)" gives six tokens: A ( 1.5
    // , x and the closing parenthesis.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        std::size_t end = i + 1;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (identifierPart(c) || c == '.') {
            while (end < text.size() && (identifierPart(text[end]) || text[end] == '.')) ++end;
        } else if (c == '"') {
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            // Takes in the closing quote. An unclosed string or a backslash at the end would carry
            // `end` past the text, so it is clamped.
            end = std::min(end + 1, text.size());
        }
        out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// Tokens of an expansion: `constant` plus `perArgument[p]` times the size of argument p.
struct Size {
    // For a body `x + x` the constant is 1 and perArgument[0] is 2, so an argument of 5 tokens
    // gives 1 + 2 * 5 = 11.
    std::uint64_t constant = 0;
    std::vector<std::uint64_t> perArgument;
    void addScaled(const Size& s, std::uint64_t times) {
        constant = add(constant, multiply(s.constant, times));
        for (std::size_t p = 0; p < perArgument.size() && p < s.perArgument.size(); ++p)
            perArgument[p] = add(perArgument[p], multiply(s.perArgument[p], times));
    }
    // A macro is judged by its multipliers too, so one that repeats its parameter too often is
    // refused even if nothing calls it.
    std::uint64_t largest() const {
        return std::max(constant, perArgument.empty() ? 0 : *std::max_element(perArgument.begin(), perArgument.end()));
    }
};

struct Macro {
    int line = 0;
    bool function = false;
    std::vector<std::string_view> parameters;
    std::vector<std::string_view> body;
    // `sizing` is true while the macro is on the current recursion path; `sized` means `size` is
    // final and can be reused.
    bool sizing = false, sized = false;
    Size size;
};

class Sizer {
public:
    std::map<std::string_view, Macro> macros;
    bool tooDeep = false;

    // Sizes the body on first use and caches it, so a chain of doublings costs one pass per macro.
    // With A0 as two tokens and each next macro naming the one before twice, A19 reaches 1048576,
    // still allowed, and A20 stops at `cap`. Every macro must be in the table before the first
    // call.
    const Size& sizeOf(Macro& m, int depth) {
        if (!m.sized) {
            // Set before the recursion: a macro that meets its own name then counts it as one
            // token, as a preprocessor leaves it, and the recursion ends.
            m.sizing = true;
            m.size = sequence(m.body, 0, m.body.size(), &m, depth + 1);
            m.sizing = false;
            m.sized = true;
        }
        return m.size;
    }

    // The size of tokens [begin, end) expanded, over the parameters of `within` (none: plain text).
    Size sequence(const std::vector<std::string_view>& t, std::size_t begin, std::size_t end, const Macro* within,
                  int depth) {
        Size out;
        out.perArgument.assign(within ? within->parameters.size() : 0, 0);
        // Returns a saturated count instead of using more stack; `tooDeep` lets the message
        // mention the nesting.
        if (depth > maxDepth) {
            tooDeep = true;
            out.constant = cap;
            return out;
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (within) {
                // Parameters are looked up before macros, so a parameter hides a macro of the same
                // name.
                const auto p = std::find(within->parameters.begin(), within->parameters.end(), t[i]);
                if (p != within->parameters.end()) {
                    out.perArgument[p - within->parameters.begin()] =
                        add(out.perArgument[p - within->parameters.begin()], 1);
                    continue;
                }
            }
            const auto found = macros.find(t[i]);
            if (found == macros.end() || found->second.sizing) {
                out.constant = add(out.constant, 1);
                continue;
            }
            Macro& m = found->second;
            const Size& s = sizeOf(m, depth);
            if (!m.function) {
                out.addScaled(s, 1);
                continue;
            }
            if (i + 1 >= end || t[i + 1] != "(") {  // a function-like name alone stays as it is
                out.constant = add(out.constant, 1);
                continue;
            }
            // The arguments: split at the commas outside inner parentheses.
            std::vector<std::pair<std::size_t, std::size_t>> arguments;
            // `open` starts at 1 for the parenthesis at i + 1. In `F(a, G(b, c))` the inner comma
            // is met at depth 2, so F gets two arguments: `a` and `G(b, c)`.
            std::size_t start = i + 2, j = i + 2;
            for (int open = 1; j < end; ++j) {
                if (t[j] == "(") ++open;
                if (t[j] == ")" && --open == 0) break;
                if (t[j] == "," && open == 1) arguments.push_back({start, j}), start = j + 1;
            }
            // The last argument has no comma after it. An unclosed call takes everything up to
            // `end`, and `F()` yields one empty argument of size 0.
            arguments.push_back({start, std::min(j, end)});
            out.constant = add(out.constant, s.constant);
            // Arguments are sized over the caller's own parameters: if F uses its parameter twice,
            // `F(y y)` inside a macro of y adds 4 to y's multiplier.
            for (std::size_t a = 0; a < arguments.size() && a < s.perArgument.size(); ++a)
                out.addScaled(sequence(t, arguments[a].first, arguments[a].second, within, depth + 1),
                              s.perArgument[a]);
            i = j;
        }
        return out;
    }
};

}  // namespace

std::string macroExpansionError(std::string_view text) {
    if (text.find("#") == std::string_view::npos) return {};  // no directive, no macro
    Sizer sizer;
    // A deque does not move its elements when it grows, so views into earlier lines stay valid; a
    // vector would move short strings and their characters.
    std::deque<std::string> storage;
    std::vector<std::string_view> defined;
    std::string plain;  // the lines that are not directives, as the compiler would expand them
    int number = 0;
    std::string line;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        line.assign(text.substr(at, end - at));
        at = end + 1;
        // Continuation lines advance `number`, so the line where the directive starts is kept for
        // the message.
        const int first = number;
        // A carriage return is stripped first, so that a backslash before a Windows line end still
        // counts as a continuation.
        while (!line.empty() && (line.back() == '\\' || line.back() == '\r') && at <= text.size()) {  // continued
            if (line.back() == '\r') {
                line.pop_back();
                continue;
            }
            line.pop_back();
            end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            line.append(text.substr(at, end - at));
            at = end + 1;
            ++number;
        }
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') {
            plain += line;
            plain += '\n';
            continue;
        }
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 6, "define") != 0) continue;
        i = line.find_first_not_of(" \t", i + 6);
        if (i == std::string::npos || !identifierStart(line[i])) continue;
        std::size_t nameEnd = i;
        while (nameEnd < line.size() && identifierPart(line[nameEnd])) ++nameEnd;
        const std::string_view source(storage.emplace_back(line));  // kept: the tokens point into it
        Macro macro;
        macro.line = first;
        std::size_t bodyStart = nameEnd;
        // The parenthesis must touch the name: `#define A (x)` has no parameters and the body
        // `(x)`.
        if (nameEnd < source.size() && source[nameEnd] == '(') {
            macro.function = true;
            const std::size_t close = source.find(')', nameEnd);
            if (close == std::string_view::npos) continue;
            for (std::string_view p : tokens(source.substr(nameEnd + 1, close - nameEnd - 1)))
                if (p != ",") macro.parameters.push_back(p);
            if (macro.parameters.size() > maxParameters)  // each is looked for in every token of the body
                return "line " + std::to_string(first) + ": macro " + quoted(source.substr(i, nameEnd - i)) +
                       " has more than " + std::to_string(maxParameters) + " parameters";
            bodyStart = close + 1;
        }
        macro.body = tokens(source.substr(bodyStart));
        const std::string_view name = source.substr(i, nameEnd - i);
        sizer.macros[name] = std::move(macro);
        defined.push_back(name);
    }
    for (const std::string_view name : defined) {  // the first one past the limit, as written
        Macro& macro = sizer.macros[name];
        if (sizer.sizeOf(macro, 0).largest() > maxMacroTokens)
            return "line " + std::to_string(macro.line) + ": macro " + quoted(name) + " expands to more than " +
                   std::to_string(maxMacroTokens) + " tokens" + (sizer.tooDeep ? " (or nests too deep to count)" : "");
    }
    // With no enclosing macro there are no parameters, so the whole size lands in `constant`.
    const std::vector<std::string_view> all = tokens(plain);
    if (sizer.sequence(all, 0, all.size(), nullptr, 0).constant > maxMacroTokens)
        return "the text expands to more than " + std::to_string(maxMacroTokens) + " tokens" +
               (sizer.tooDeep ? " (or nests too deep to count)" : "");
    return {};
}

}  // namespace vexa
