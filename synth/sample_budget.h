#pragma once
// What a song's samples decode to once it plays: the samples stored in it (the reader keeps
// them within platform::kMaxSongDecodedSamples) and the bank waves its bank granular devices read, each
// device holding its own copy. All of it keeps to that one budget.
#include <cstdint>
#include <string>

#include "platform/samples/sample_services.h"
#include "synth/song.h"

namespace vexa::synth {

struct SampleUse {
    std::uint64_t stored = 0;  // decoded samples of sample kits and granular samplers
    std::uint64_t bank = 0;    // samples of the bank waves read, one copy per device
    int bankDevices = 0;       // bank granular devices whose wave the bank has
    std::uint64_t total() const { return stored + bank; }
};

// Asks the bank for the length of each wave only, never for the wave.
SampleUse sampleUse(const Song& song, const platform::SoundBank* bank);

// Empty when the song keeps to platform::kMaxSongDecodedSamples with these services, otherwise the
// message that names the budget.
std::string sampleBudgetError(const Song& song, const platform::SampleServices& services);

// A bank that hands out waves while they fit in what the song's stored samples leave of the
// budget; past it a read fails and that device stays silent, so no song can make its devices
// hold more, whoever renders it. Tools refuse such a song first (sampleBudgetError).
class BudgetedSoundBank : public platform::SoundBank {
public:
    BudgetedSoundBank(const platform::SoundBank& bank, std::uint64_t storedSamples);
    bool readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const override;
    std::optional<std::uint32_t> waveLength(std::uint32_t offset) const override { return bank_.waveLength(offset); }

private:
    const platform::SoundBank& bank_;
    mutable std::uint64_t left_;
};

}  // namespace vexa::synth
