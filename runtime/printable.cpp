/*
 * Copies outside text into a form fit for a terminal, replacing what is not a printable character
 * with \xNN. printable() asks printableSequence about the current position, then either copies the
 * whole character or escapes one byte and tries again at the next. quoted() and shortened() first
 * cut long input at a character boundary through cutAt, so their limits count input bytes, not
 * escaped output.
 */
#include "runtime/printable.h"

#include <cstdint>

namespace vexa {

namespace {

// The length of the UTF-8 sequence of a printable character at `text[i]`, or 0.
std::size_t printableSequence(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b >= 0x20 && b < 0x7F) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only start overlong two-byte forms, so the lead bytes begin at C2.
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, code = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, code = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, code = b & 0x07;
    else
        return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    // The bytes C2 85 decode to 0x85, a C1 control, so the result is 0 and printable() escapes
    // them as \xC2\x85.
    const bool c1Control = code >= 0x80 && code < 0xA0;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || c1Control || surrogate || code > 0x10FFFF ? 0 : length;
}

// Where text longer than `shown` is cut: at or before `shown`, not inside a character.
std::size_t cutAt(std::string_view text, std::size_t shown) {
    // Needs text.size() > shown, since text[shown] is read. If shown falls on the second byte of a
    // two-byte character, the cut moves back one.
    std::size_t cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = printableSequence(text, i);
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(text[i]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
        ++i;
    }
    return out;
}

std::string quoted(std::string_view text, std::size_t shown) {
    if (text.size() <= shown) return "'" + printable(text) + "'";
    const std::size_t cut = cutAt(text, shown);
    return "'" + printable(text.substr(0, cut)) + "...' (" + std::to_string(text.size() - cut) + " more bytes)";
}

std::string shortened(std::string_view text, std::size_t shown) {
    if (text.size() <= shown) return printable(text);
    const std::size_t cut = cutAt(text, shown);
    return printable(text.substr(0, cut)) + "... (" + std::to_string(text.size() - cut) + " more bytes)";
}

}  // namespace vexa
