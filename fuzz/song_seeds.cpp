// Writes the fuzzer's seed corpus: small random valid songs, three of each device type alone,
// three more of each effect played into by an instrument (an effect alone has no input and
// never renders), and a few that mix types, all short enough for the fuzzer's input length.
//   song_seeds FOLDER [MAX_BYTES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "synth/device_types.h"
#include "synth/random_song.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: song_seeds FOLDER [MAX_BYTES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t maxBytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4096;
    int written = 0;
    auto write = [&](const std::string& name, std::uint32_t seed, const vexa::synth::RandomSongOptions& options) {
        // The first of a few seeds whose song fits.
        for (std::uint32_t attempt = 0; attempt < 20; ++attempt) {
            const auto blob = vexa::synth::randomSong(seed * 31 + attempt, options);
            if (blob.size() > maxBytes) continue;
            std::FILE* f = std::fopen((folder + "/" + name + ".bin").c_str(), "wb");
            if (!f || std::fwrite(blob.data(), 1, blob.size(), f) != blob.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "song_seeds: cannot write into %s\n", folder.c_str());
                std::exit(1);
            }
            ++written;
            return;
        }
    };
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
