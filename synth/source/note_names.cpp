/*
 * Converts note bytes to and from text and shifts them by semitones. The two directions agree:
 * text made by formatNote parses back to the same byte, with the $hh form covering whatever has no
 * note name.
 */
#include "synth/source/note_names.h"

namespace vexa::synth::source {

namespace {
// Indexed by semitone - 1. E# and B# have no entry, so parseNote reports them as out of range.
constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Looks at the low nibble only, so a byte with octave nibble 10 or more also passes; formatNote
// checks the octave itself.
bool isProperNote(std::uint8_t b) { return b != kNoteOff && (b & 15) >= 1 && (b & 15) <= 12; }
}  // namespace

std::optional<std::uint8_t> parseNote(std::string_view text, bool* outOfRange) {
    if (outOfRange) *outOfRange = false;
    if (text == "===" || text == "off") return kNoteOff;
    if (text == "...") return kNoNote;
    if (text.size() == 3 && text[0] == '$') {
        const int hi = hexDigit(text[1]), lo = hexDigit(text[2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        return static_cast<std::uint8_t>(hi * 16 + lo);
    }
    // H is let through although no name starts with it, so that "H-4" is reported as out of range
    // and not as plain non-note text.
    if (text.size() < 3 || text[0] < 'A' || text[0] > 'H' || (text[1] != '-' && text[1] != '#')) return std::nullopt;
    for (std::size_t i = 2; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    for (int s = 0; s < 12; ++s) {
        if (text[0] != kNames[s][0] || text[1] != kNames[s][1]) continue;
        if (text.size() != 3) break;  // octave 10 and up
        // "F#3" matches index 6, giving 3 << 4 | 7 = 0x37.
        return static_cast<std::uint8_t>(((text[2] - '0') << 4) | (s + 1));
    }
    if (outOfRange) *outOfRange = true;  // "H-4", "E#3", "C-12": note-shaped, not encodable
    return std::nullopt;
}

std::string formatNote(std::uint8_t byte) {
    if (byte == kNoteOff) return "===";
    if (byte == kNoNote) return "...";
    const int octave = byte >> 4;
    if (isProperNote(byte) && octave <= 9)
        return std::string(kNames[(byte & 15) - 1]) + static_cast<char>('0' + octave);
    static const char* hex = "0123456789ABCDEF";
    return std::string("$") + hex[byte >> 4] + hex[byte & 15];
}

std::optional<std::uint8_t> transposeNote(std::uint8_t byte, int semitones) {
    if (!isProperNote(byte) || semitones == 0) return byte;
    // Counts semitones from C-0. B-4 is 0x4C, so 48 + 12 - 1 = 59; one up is 60, which becomes
    // octave 5, semitone 1: 0x51, or C-5.
    const int k = 12 * (byte >> 4) + (byte & 15) - 1 + semitones;
    if (k < 0 || k >= 120) return std::nullopt;
    return static_cast<std::uint8_t>(((k / 12) << 4) | (k % 12 + 1));
}

}  // namespace vexa::synth::source
