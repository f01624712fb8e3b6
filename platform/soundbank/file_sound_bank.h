#pragma once
// The General MIDI sound bank as a read-only file. The bank's structure is not parsed: a
// song names the byte offset of a wave's data chunk length field, and the 16-bit samples
// follow it.
//
// Where the bank is looked up on Linux (first existing file wins; findSoundBank):
//   1. $VEXA_SOUND_BANK, when set and not empty. It is then the only candidate, so a
//      missing file there means no bank (useful to force the silent case).
//   2. <directory of the executable>/gm.dls
//   3. <directory of the executable>/../share/vexa/gm.dls
//   4. <source tree>/data/gm.dls
//   5. /usr/share/sounds/vexa/gm.dls
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/samples/sample_services.h"

namespace vexa::platform {

class FileSoundBank : public SoundBank {
public:
    explicit FileSoundBank(std::filesystem::path path) : path_(std::move(path)) {}

    // Opens the file, reads the 32-bit little-endian byte count c at `offset` and L = c / 2
    // samples after it. False (and `samples` empty) when the file does not open, when the
    // count or the samples run past the end of the file, or when L exceeds the longest
    // sample the synthesizer accepts. Never reads outside the file.
    bool readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const override;
    // The same checks, reading only the count.
    std::optional<std::uint32_t> waveLength(std::uint32_t offset) const override;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The candidates of the lookup above, in order (the environment variable replaces the rest).
std::vector<std::filesystem::path> soundBankCandidates();
// The first candidate that is a regular file, if any.
std::optional<std::filesystem::path> findSoundBank();
// The directory of the running executable (empty if unknown).
std::filesystem::path executableDirectory();

}  // namespace vexa::platform
