/*
 * Draws a random song blob from a seed. randomSong makes a new Maker, whose one generator supplies
 * the values; song() fills a SongBuilder with tempo, a control row, devices and connections, and
 * build() turns them into bytes. device() makes the parameter rows and calls randomSampleExtra,
 * which draws through the RandomDraws interface, so it also works with another generator's
 * distribution. The order of draws is part of the result: adding, removing or moving one changes
 * what later draws give for the same seed.
 */
#include "synth/random_song.h"

#include <algorithm>
#include <random>

#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/song_builder.h"

namespace vexa::synth {

namespace {

// Appends v low byte first, as the song reader expects: 5000 becomes the hex bytes 88 13 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

class Maker : public RandomDraws {
public:
    explicit Maker(std::uint32_t seed) : rng_(seed) {}

    int pick(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Favours the bytes with a meaning of their own: keep (0xFF), nothing (0), notes.
    std::uint8_t byte() override {
        const int r = pick(0, 9);
        if (r == 0) return 0xFF;
        if (r == 1) return 0;
        return static_cast<std::uint8_t>(pick(0, 255));
    }

    DeviceRecipe device(int type, int rows) {
        DeviceRecipe d;
        d.type = static_cast<std::uint8_t>(type);
        d.voiceColumns = static_cast<std::uint8_t>(usesVoiceColumns(type) ? pick(1, 4) : 0);
        // One device in four gets its own range; the others keep the recipe's 0..65535. The end is
        // drawn from the start upward, so it never precedes it, and with 8 rows it can reach 10.
        if (chance(4)) {
            d.rangeStart = static_cast<std::uint16_t>(pick(0, rows));
            d.rangeEnd = static_cast<std::uint16_t>(pick(d.rangeStart, rows + 2));
        }
        const int width = recordSize(type, d.voiceColumns);
        for (int r = 0; r < rows; ++r) {
            std::vector<std::uint8_t> row;
            // The first row is always random. Of the later ones about half are random, a quarter
            // all 0xFF and a quarter all 0.
            if (r == 0 || chance(2))
                bytes(row, width);
            else
                row.assign(width, chance(2) ? 0xFF : 0);
            d.rows.push_back(row);
        }
        d.extra = randomSampleExtra(type, *this);
        return d;
    }

    std::vector<std::uint8_t> song(const RandomSongOptions& o) {
        const auto types = deviceTypes();
        SongBuilder b;
        // Short rows (tempo 200..255 at 8..16 rows a beat: 650..1650 frames) so a few
        // thousand frames cross many rows.
        const auto tempo = static_cast<std::uint8_t>(pick(200, 255));
        b.tempo(tempo, static_cast<std::uint8_t>(pick(8, 16))).length(static_cast<std::uint32_t>(o.rows));
        b.control({{static_cast<std::uint8_t>(pick(0, 255)), 0xFF, 0xFF}});
        // A feed type asks for two slots at least, but a maxDevices of 1 wins; that single device
        // then goes to the master bus.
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
            // Targets are 0 or a higher slot, so connections form no loop. The last slot is tested
            // first because pick(slot + 1, devices) would have its bounds reversed there.
            b.connect(slot, slot == devices || chance(3) ? 0 : pick(slot + 1, devices), byte());
            if (chance(3)) b.connect(slot, 0, byte());
        }
        return b.build();
    }

private:
    std::mt19937 rng_;
};

}  // namespace

std::vector<std::uint8_t> randomSampleExtra(int type, RandomDraws& draws) {
    std::vector<std::uint8_t> extra;
    if (type == 18) {
        const int k = draws.pick(0, 3);
        extra.push_back(static_cast<std::uint8_t>(k));
        for (int s = 0; s < k; ++s) {
            const int length = draws.pick(0, 70);
            // At most three samples, so the kit slots are 0, 3 and 6: distinct, and within the
            // 0..9 the reader accepts.
            extra.push_back(static_cast<std::uint8_t>(s * 3));
            put32(extra, static_cast<std::uint32_t>(length));
            put32(extra, static_cast<std::uint32_t>(draws.pick(0, 5000)));
            draws.bytes(extra, 20 + length);
        }
    } else if (type == 21) {
        // 20 bytes of wave format, then the loop mode. The flag that follows selects the layout:
        // nonzero for two lengths and compressed data, zero for a count n and 2 * n raw bytes.
        draws.bytes(extra, 21);
        if (draws.chance(2)) {
            extra.push_back(static_cast<std::uint8_t>(draws.pick(1, 255)));
            const int length = draws.pick(0, 70);
            put32(extra, static_cast<std::uint32_t>(length));
            put32(extra, static_cast<std::uint32_t>(draws.pick(0, 5000)));
            draws.bytes(extra, length);
        } else {
            extra.push_back(0);
            const int n = draws.pick(0, 40);
            put32(extra, static_cast<std::uint32_t>(n));
            draws.bytes(extra, 2 * n);
        }
    } else if (type == 23) {
        draws.bytes(extra, 14);
    }
    return extra;
}

std::vector<std::uint8_t> randomSong(std::uint32_t seed, const RandomSongOptions& options) {
    return Maker(seed).song(options);
}

}  // namespace vexa::synth
