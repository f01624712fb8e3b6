/*
 * Counts the decoded samples a song needs and holds it to one limit in two ways. sampleBudgetError
 * adds up the use beforehand through sampleUse and returns a message when it is too high;
 * BudgetedSoundBank wraps a bank and charges each wave as it is read.
 */
#include "synth/sample_budget.h"

#include <algorithm>

#include "synth/devices/sample_extra.h"

namespace vexa::synth {

namespace {
constexpr int kBankGranularType = 23;
}  // namespace

SampleUse sampleUse(const Song& song, const platform::SoundBank* bank) {
    SampleUse use;
    for (int slot = 1; slot < song.deviceCount; ++slot) {
        const DeviceBlock& block = song.blocks[slot];
        // Slot 0 is the control track, so counting starts at slot 1. Two devices that read the
        // same wave count it twice.
        for (const StoredSample& s : block.samples) use.stored += s.decodedSamples;
        if (block.type != kBankGranularType || !bank) continue;
        const auto ref = parseBankExtra(song.extra(block));
        if (!ref) continue;
        if (const auto length = bank->waveLength(ref->offset)) {
            use.bank += std::min(*length, platform::kMaxDecodedSamples);  // a device cuts a longer wave
            ++use.bankDevices;
        }
    }
    return use;
}

std::string sampleBudgetError(const Song& song, const platform::SampleServices& services) {
    const SampleUse use = sampleUse(song, services.soundBank);
    if (use.total() <= platform::kMaxSongDecodedSamples) return {};
    return "the song's samples decode to " + std::to_string(use.total()) + " samples (" + std::to_string(use.stored) +
           " stored, " + std::to_string(use.bank) + " read from the sound bank by " + std::to_string(use.bankDevices) +
           " bank granular devices, each its own copy), more than " + std::to_string(platform::kMaxSongDecodedSamples) +
           " (" + std::to_string(platform::kMaxSongDecodedSamples * 2 >> 20) + " MiB), the limit for one song";
}

// Keeps a reference, so the wrapped bank must outlive this object. The min stops the unsigned
// subtraction from wrapping when the stored samples alone pass the limit.
BudgetedSoundBank::BudgetedSoundBank(const platform::SoundBank& bank, std::uint64_t storedSamples)
    : bank_(bank),
      left_(platform::kMaxSongDecodedSamples - std::min(storedSamples, platform::kMaxSongDecodedSamples)) {}

bool BudgetedSoundBank::readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const {
    samples.clear();
    const auto length = bank_.waveLength(offset);
    // The length is tested before the wave is read. With 1000 left, a wave of 600 succeeds, a
    // second one fails, and a later one of 400 still fits, since a refusal costs nothing.
    if (!length || std::min(*length, platform::kMaxDecodedSamples) > left_) return false;
    if (!bank_.readWave(offset, samples)) return false;
    const std::uint64_t kept = std::min<std::uint64_t>(samples.size(), platform::kMaxDecodedSamples);
    if (kept > left_) {  // the bank changed between the two reads
        samples.clear();
        return false;
    }
    left_ -= kept;
    return true;
}

}  // namespace vexa::synth
