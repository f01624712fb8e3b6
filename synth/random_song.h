#pragma once
// Random valid songs over every device type, for tests and for the fuzzer's seed corpus:
// a few devices with a few random rows each (notes, releases, parameter values and "keep"),
// valid extra data for the sample devices, and connections that end on the master bus.
// The same seed gives the same blob.
#include <cstdint>
#include <vector>

namespace vexa::synth {

struct RandomSongOptions {
    int maxDevices = 5;      // 1..maxDevices device slots
    int rows = 8;            // parameter rows per device, and the song length
    int onlyType = 0;        // when nonzero, every device has this type
    // When nonzero, slot 1 has this type and feeds slot 2, and the song has at least two slots:
    // an instrument playing into the effects under test (which render only with input).
    int feedType = 0;
};

std::vector<std::uint8_t> randomSong(std::uint32_t seed, const RandomSongOptions& options = {});

}  // namespace vexa::synth
