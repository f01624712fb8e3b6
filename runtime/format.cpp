/*
 * Formats text into a fixed buffer with a small set of conversions. formatText wraps its arguments
 * in a va_list for formatTextList, which walks the format, parses flags and width into a Padding
 * and sends converted values through emitPadded. The output goes through one Writer, which drops
 * what does not fit but goes on counting.
 */
#include "runtime/format.h"

#include <cstdint>

namespace vexa {

namespace {

class Writer {
public:
    Writer(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
    void put(char c) {
        // Leaves room for the terminating zero: with capacity 4, three characters are stored.
        // length_ still grows, so the returned length is what the full text needed and can exceed
        // what was stored.
        if (length_ + 1 < capacity_) out_[length_] = c;
        ++length_;
    }
    void finish() {
        if (capacity_ == 0) return;
        out_[length_ < capacity_ ? length_ : capacity_ - 1] = '\0';
    }
    int length() const { return static_cast<int>(length_); }

private:
    char* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

struct Padding {
    bool left = false;
    bool zero = false;
    int width = 0;
};

// Zeros go between sign and digits, spaces outside both: -42 with width 5 gives "-0042" with the
// zero flag, "  -42" without it and "-42  " left-aligned. A body wider than the width is printed
// whole.
void emitPadded(Writer& w, const Padding& padding, const char* sign, const char* body, int bodyLength) {
    int signLength = 0;
    while (sign[signLength]) ++signLength;
    int pad = padding.width - signLength - bodyLength;
    if (pad < 0) pad = 0;
    if (!padding.left && !padding.zero)
        for (int i = 0; i < pad; ++i) w.put(' ');
    for (int i = 0; i < signLength; ++i) w.put(sign[i]);
    if (!padding.left && padding.zero)
        for (int i = 0; i < pad; ++i) w.put('0');
    for (int i = 0; i < bodyLength; ++i) w.put(body[i]);
    if (padding.left)
        for (int i = 0; i < pad; ++i) w.put(' ');
}

void emitUnsigned(Writer& w, const Padding& padding, const char* sign, std::uint32_t value, unsigned base, bool upper) {
    char digits[16];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The remainders come out last digit first, so they are reversed below. The do-while makes 0
    // print as one digit, and a 32-bit value needs at most 10 decimal digits, within the 16
    // available.
    do {
        digits[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    char body[16];
    for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
    emitPadded(w, padding, sign, body, n);
}

}  // namespace

int formatTextList(char* out, std::size_t capacity, const char* format, va_list args) {
    Writer w(out, capacity);
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            w.put(*p);
            continue;
        }
        ++p;
        Padding padding;
        for (;; ++p) {
            if (*p == '-')
                padding.left = true;
            else if (*p == '0')
                padding.zero = true;
            else
                break;
        }
        while (*p >= '0' && *p <= '9') padding.width = padding.width * 10 + (*p++ - '0');
        if (padding.left) padding.zero = false;
        switch (*p) {
        case 's': {
            const char* s = va_arg(args, const char*);
            if (!s) s = "(null)";
            int n = 0;
            while (s[n]) ++n;
            Padding plain = padding;
            plain.zero = false;
            emitPadded(w, plain, "", s, n);
            break;
        }
        case 'd': {
            const int v = va_arg(args, int);
            // Negating as unsigned avoids signed overflow for the smallest int, whose magnitude
            // 2147483648 has no int counterpart.
            const std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
            emitUnsigned(w, padding, v < 0 ? "-" : "", magnitude, 10, false);
            break;
        }
        case 'u': emitUnsigned(w, padding, "", va_arg(args, unsigned), 10, false); break;
        case 'x': emitUnsigned(w, padding, "", va_arg(args, unsigned), 16, false); break;
        case 'X': emitUnsigned(w, padding, "", va_arg(args, unsigned), 16, true); break;
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            Padding plain = padding;
            plain.zero = false;
            emitPadded(w, plain, "", &c, 1);
            break;
        }
        case '%': w.put('%'); break;
        // Steps back onto the percent sign so that the loop's ++p lands on the terminating zero
        // and not past it.
        case '\0': --p; break;  // a lone percent sign at the end prints nothing
        default: break;         // unknown conversions print nothing
        }
    }
    w.finish();
    return w.length();
}

int formatText(char* out, std::size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = formatTextList(out, capacity, format, args);
    va_end(args);
    return n;
}

}  // namespace vexa
