#include "synth/random_song.h"

#include <algorithm>
#include <random>

#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/song_builder.h"

namespace vexa::synth {

namespace {

class Maker {
public:
    explicit Maker(std::uint32_t seed) : rng_(seed) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }
    // Favours the bytes with a meaning of their own: keep (0xFF), nothing (0), notes.
    std::uint8_t byte() {
        const int r = pick(0, 9);
        if (r == 0) return 0xFF;
        if (r == 1) return 0;
        return static_cast<std::uint8_t>(pick(0, 255));
    }
    void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void bytes(std::vector<std::uint8_t>& out, int count) {
        for (int k = 0; k < count; ++k) out.push_back(byte());
    }

    DeviceRecipe device(int type, int rows) {
        DeviceRecipe d;
        d.type = static_cast<std::uint8_t>(type);
        d.voiceColumns = static_cast<std::uint8_t>(usesVoiceColumns(type) ? pick(1, 4) : 0);
        if (chance(4)) {
            d.rangeStart = static_cast<std::uint16_t>(pick(0, rows));
            d.rangeEnd = static_cast<std::uint16_t>(pick(d.rangeStart, rows + 2));
        }
        const int width = recordSize(type, d.voiceColumns);
        for (int r = 0; r < rows; ++r) {
            std::vector<std::uint8_t> row;
            if (r == 0 || chance(2)) bytes(row, width);
            else row.assign(width, chance(2) ? 0xFF : 0);
            d.rows.push_back(row);
        }
        sampleData(d);
        return d;
    }

    // Sample kits carry a few short samples; the granular samplers a sample or a list of bank
    // offsets (their bytes are random: the codec is not part of every build, and a sample it
    // cannot decode leaves the device silent, which is valid too).
    void sampleData(DeviceRecipe& d) {
        if (d.type == 18) {
            const int k = pick(0, 3);
            d.extra.push_back(static_cast<std::uint8_t>(k));
            for (int s = 0; s < k; ++s) {
                const int length = pick(0, 70);
                d.extra.push_back(static_cast<std::uint8_t>(s * 3));
                put32(d.extra, static_cast<std::uint32_t>(length));
                put32(d.extra, static_cast<std::uint32_t>(pick(0, 5000)));
                bytes(d.extra, 20 + length);
            }
        } else if (d.type == 21) {
            bytes(d.extra, 21);
            if (chance(2)) {
                d.extra.push_back(static_cast<std::uint8_t>(pick(1, 255)));
                const int length = pick(0, 70);
                put32(d.extra, static_cast<std::uint32_t>(length));
                put32(d.extra, static_cast<std::uint32_t>(pick(0, 5000)));
                bytes(d.extra, length);
            } else {
                d.extra.push_back(0);
                const int n = pick(0, 40);
                put32(d.extra, static_cast<std::uint32_t>(n));
                bytes(d.extra, 2 * n);
            }
        } else if (d.type == 23) {
            bytes(d.extra, 14);
        }
    }

    std::vector<std::uint8_t> song(const RandomSongOptions& o) {
        const auto types = deviceTypes();
        SongBuilder b;
        // Short rows (tempo 200..255 at 8..16 rows a beat: 650..1650 frames) so a few
        // thousand frames cross many rows.
        const auto tempo = static_cast<std::uint8_t>(pick(200, 255));
        b.tempo(tempo, static_cast<std::uint8_t>(pick(8, 16))).length(static_cast<std::uint32_t>(o.rows));
        b.control({{static_cast<std::uint8_t>(pick(0, 255)), 0xFF, 0xFF}});
        const int devices = pick(o.feedType ? std::min(2, o.maxDevices) : 1, o.maxDevices);
        for (int k = 0; k < devices; ++k) {
            int type = o.onlyType ? o.onlyType : types[pick(0, static_cast<int>(types.size()) - 1)].number;
            if (k == 0 && o.feedType) type = o.feedType;
            b.add(device(type, o.rows));
        }
        // Every device feeds a later one or the master bus, sometimes two of them.
        for (int slot = 1; slot <= devices; ++slot) {
            if (slot == 1 && o.feedType && devices > 1) {
                b.connect(1, 2, static_cast<std::uint8_t>(pick(128, 255)));
                continue;
            }
            b.connect(slot, slot == devices || chance(3) ? 0 : pick(slot + 1, devices), byte());
            if (chance(3)) b.connect(slot, 0, byte());
        }
        return b.build();
    }

private:
    std::mt19937 rng_;
};

}  // namespace

std::vector<std::uint8_t> randomSong(std::uint32_t seed, const RandomSongOptions& options) {
    return Maker(seed).song(options);
}

}  // namespace vexa::synth
