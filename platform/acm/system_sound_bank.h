#pragma once
// The General MIDI sound bank of Windows, read-only: <system directory>\drivers\gm.dls,
// else <system directory>\drivers\etc\gm.dls. The bank is not parsed: a song names the
// byte offset of a wave's data chunk length field, and the 16-bit samples follow it.
#include <string>

#include "platform/samples/sample_services.h"

namespace vexa::platform {

class SystemSoundBank : public SoundBank {
public:
    // The two system paths, tried in order at every read.
    SystemSoundBank();
    // One given file only (tests, or a bank kept elsewhere).
    explicit SystemSoundBank(std::string path);

    // Opens the first file that exists (shared for reading and writing, so a bank that
    // another program holds open still reads), reads the 32-bit little-endian byte count c
    // at `offset` and L = c / 2 samples after it, and closes the file. False (and `samples`
    // empty) when no file opens, when the count or the samples run past the end of the
    // file, or when L exceeds the longest sample the synthesizer accepts.
    bool readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const override;

    // The candidates in the order they are tried.
    const std::vector<std::string>& candidates() const { return candidates_; }
    // The first candidate that opens, or empty.
    std::string openablePath() const;

private:
    std::vector<std::string> candidates_;
};

}  // namespace vexa::platform
