// Writes a fuzzer's seed corpus: small random valid songs, three of each device type alone,
// three more of each effect played into by an instrument (an effect alone has no input and
// never renders), and a few that mix types, all short enough for the fuzzer's input length.
//   song_seeds FOLDER [MAX_BYTES] [blobs|services|text]
// services: each song behind a small sound bank (fuzz_input.h), and songs whose samplers
// play a GSM sample and a wave of that bank; text: each song as a blob and as its source.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/gsm/gsm_encoder.h"
#include "synth/device_types.h"
#include "synth/devices/sample_extra.h"
#include "synth/random_song.h"
#include "synth/song_builder.h"
#include "synth/source/song_source.h"

namespace {

std::vector<std::int16_t> tone(int count) {
    std::vector<std::int16_t> t(count);
    for (int i = 0; i < count; ++i) t[i] = static_cast<std::int16_t>(9000 * std::sin(i * 0.05));
    return t;
}

// 16 bytes before the wave's length field, as a bank file's headers would be; the wave is
// at offset 16.
std::vector<std::uint8_t> smallBank() {
    std::vector<std::uint8_t> bank(16, 0x11);
    const auto wave = tone(400);
    const std::uint32_t bytes = 2 * static_cast<std::uint32_t>(wave.size());
    for (int k = 0; k < 4; ++k) bank.push_back(static_cast<std::uint8_t>(bytes >> (8 * k)));
    for (std::int16_t v : wave) {
        bank.push_back(static_cast<std::uint8_t>(v));
        bank.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return bank;
}

// A sample kit and a granular sampler playing a GSM tone, and a bank granular sampler on the
// small bank's wave, each into the master bus.
std::vector<std::vector<std::uint8_t>> samplerSongs() {
    using namespace vexa::synth;
    const auto gsm = vexa::platform::encodeGsm(tone(640), 22050);
    const std::vector<std::uint8_t> format(gsm.waveFormat.begin(), gsm.waveFormat.end());
    auto song = [](DeviceRecipe d) {
        SongBuilder b;
        b.tempo(120, 4).length(4);
        b.connect(b.add(std::move(d)), 0);
        return b.build();
    };
    DeviceRecipe kit;
    kit.type = 18;
    kit.voiceColumns = 1;
    kit.rows = {{0x41, 1, 200, 0xFF, 0xFF}, {0, 0, 0, 0xFF, 0xFF}};
    kit.extra = kitExtra({{1, format, gsm.data, gsm.decodedSamples}});
    std::vector<std::uint8_t> grains(recordSize(21, 1), 128);
    grains.back() = 0x41;
    DeviceRecipe granular;
    granular.type = 21;
    granular.voiceColumns = 1;
    granular.rows = {grains};
    granular.extra = granularGsmExtra(format, 1, gsm.data, gsm.decodedSamples);
    std::vector<std::uint8_t> bankGrains(recordSize(23, 1), 128);
    bankGrains.back() = 0x41;
    DeviceRecipe bank;
    bank.type = 23;
    bank.voiceColumns = 1;
    bank.rows = {bankGrains};
    bank.extra = bankExtra({1, 60, 16, 10, 300});
    return {song(kit), song(granular), song(bank)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: song_seeds FOLDER [MAX_BYTES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t maxBytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4096;
    const std::string kind = argc > 3 ? argv[3] : "blobs";
    if (kind != "blobs" && kind != "services" && kind != "text") {
        std::fprintf(stderr, "song_seeds: the kind is blobs, services or text\n");
        return 2;
    }
    const std::vector<std::uint8_t> bank = smallBank();
    int written = 0;
    auto writeFile = [&](const std::string& name, std::span<const std::uint8_t> bytes) {
        std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "song_seeds: cannot write into %s\n", folder.c_str());
            std::exit(1);
        }
        ++written;
    };
    // A song as the kind of seed asked for; false when it does not fit.
    auto writeSong = [&](const std::string& name, const std::vector<std::uint8_t>& blob) {
        if (kind == "services") {
            const auto input = vexa::fuzz::joinBankAndSong(bank, blob);
            if (input.size() > maxBytes) return false;
            writeFile(name + ".in", input);
            return true;
        }
        if (blob.size() > maxBytes) return false;
        writeFile(name + ".bin", blob);
        if (kind == "text") {
            const auto song = vexa::synth::readSong(blob);
            const std::string text = vexa::synth::source::decompileSong(*song.song);
            if (text.size() <= maxBytes)
                writeFile(name + ".song", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        }
        return true;
    };
    auto write = [&](const std::string& name, std::uint32_t seed, const vexa::synth::RandomSongOptions& options) {
        // The first of a few seeds whose song fits.
        for (std::uint32_t attempt = 0; attempt < 20; ++attempt)
            if (writeSong(name, vexa::synth::randomSong(seed * 31 + attempt, options))) return;
    };
    if (kind == "services") {
        int k = 0;
        for (const auto& blob : samplerSongs()) writeSong("sampler-" + std::to_string(++k), blob);
    }
    for (const vexa::synth::DeviceType& type : vexa::synth::deviceTypes())
        for (std::uint32_t k = 1; k <= 3; ++k)
            write("type" + std::to_string(type.number) + "-" + std::to_string(k), type.number * 10 + k,
                  {.maxDevices = 3, .rows = 6, .onlyType = type.number});
    // Instruments to feed the effects: the percussion synth, the saw synth and the unison synth.
    constexpr int kFeeds[] = {1, 17, 20};
    for (const vexa::synth::DeviceType& type : vexa::synth::deviceTypes()) {
        if (type.rule == vexa::synth::RenderRule::instrument || type.rule == vexa::synth::RenderRule::none) continue;
        for (std::uint32_t k = 1; k <= 3; ++k)
            write("fed" + std::to_string(type.number) + "-" + std::to_string(k), 500 + type.number * 10 + k,
                  {.maxDevices = 3, .rows = 6, .onlyType = type.number, .feedType = kFeeds[k - 1]});
    }
    for (std::uint32_t k = 1; k <= 20; ++k) write("mixed-" + std::to_string(k), 1000 + k, {.maxDevices = 5, .rows = 6});
    std::printf("song_seeds: %d songs in %s\n", written, folder.c_str());
    return 0;
}
