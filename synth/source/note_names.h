#pragma once
// Note bytes in tracker notation: "C-4", "F#3" (octave in the high nibble, semitone 1..12 in
// the low one), "===" for a release (0xFF), "..." for no event (0), "$hh" for any other byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::synth::source {

constexpr std::uint8_t kNoteOff = 0xFF;
constexpr std::uint8_t kNoNote = 0;

// The byte of a note token, or nothing when the text is not note notation. `outOfRange` is
// set for text shaped like a note whose octave or name cannot be encoded.
std::optional<std::uint8_t> parseNote(std::string_view text, bool* outOfRange = nullptr);
std::string formatNote(std::uint8_t byte);
// Shifts a proper note (semitone 1..12) by `semitones`; other bytes stay. Nothing when the
// result leaves octaves 0..9.
std::optional<std::uint8_t> transposeNote(std::uint8_t byte, int semitones);

}  // namespace vexa::synth::source
