#pragma once
// Random valid songs over every device type, for tests and for the fuzzer's seed corpus:
// a few devices with a few random rows each (notes, releases, parameter values and "keep"),
// valid extra data for the sample devices, and connections that end on the master bus.
// The same seed gives the same blob.
#include <cstdint>
#include <vector>

namespace vexa::synth {

struct RandomSongOptions {
    int maxDevices = 5;  // 1..maxDevices device slots
    int rows = 8;        // parameter rows per device, and the song length
    int onlyType = 0;    // when nonzero, every device has this type
    // When nonzero, slot 1 has this type and feeds slot 2, and the song has at least two slots:
    // an instrument playing into the effects under test (which render only with input).
    int feedType = 0;
};

std::vector<std::uint8_t> randomSong(std::uint32_t seed, const RandomSongOptions& options = {});

// The draws a generator of random songs makes; each generator chooses its own distribution.
class RandomDraws {
public:
    virtual ~RandomDraws() = default;
    virtual int pick(int lo, int hi) = 0;  // lo..hi inclusive
    virtual std::uint8_t byte() = 0;
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }
    void bytes(std::vector<std::uint8_t>& out, int count) {
        for (int k = 0; k < count; ++k) out.push_back(byte());
    }
};

// Valid extra data for the sample devices: a few short samples for a kit (type 18), a raw or
// compressed sample for the granular sampler (21), a bank reference (23); none for the other
// types. The sample bytes are random: the codec is not part of every build, and a sample it
// cannot decode leaves the device silent, which is valid too.
std::vector<std::uint8_t> randomSampleExtra(int type, RandomDraws& draws);

}  // namespace vexa::synth
