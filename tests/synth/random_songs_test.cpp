// Random valid songs over every device type stay finite: no device turns finite input into an
// infinity or a NaN (the reverb excepted: its all-pass gain can pass the float range, and the
// renderer then clears it), and the master bus is always finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "synth/device.h"
#include "synth/device_factory.h"
#include "synth/device_types.h"
#include "synth/offline_render.h"
#include "synth/random_song.h"
#include "tests/synth/song_fixture.h"

namespace vexa::synth::testing {
namespace {

struct TypeStats {
    int devices = 0;
    long long nonFinite = 0;
    double peak = 0;
};

// Passes everything to the real device and looks at what it writes.
class Watched : public Device {
public:
    Watched(const DeviceInit& init, TypeStats& stats) : Device(init, 0), inner_(createDevice(init)), stats_(stats) {
        ++stats_.devices;
    }
    void tick() override { inner_->tick(); }
    int render(float* buffer, int frames, float scale) override {
        const int routed = inner_->render(buffer, frames, scale);
        for (int i = 0; i < 2 * frames; ++i) {
            if (!std::isfinite(buffer[i]))
                ++stats_.nonFinite;
            else
                stats_.peak = std::max(stats_.peak, static_cast<double>(std::fabs(buffer[i])));
        }
        return routed;
    }
    void clearSignalState() override { inner_->clearSignalState(); }

private:
    std::unique_ptr<Device> inner_;
    TypeStats& stats_;
};

TEST(RandomSongs, EveryDeviceStaysFinite) {
    std::map<int, TypeStats> stats;
    std::mt19937 blocks(7);
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SongReadResult read = readSong(randomSong(seed));
        ASSERT_TRUE(read) << "seed " << seed << ": " << read.error.describe();
        SongRenderer renderer(std::move(*read.song), {}, [&](const DeviceInit& init) {
            return std::make_unique<Watched>(init, stats[init.type]);
        });
        renderer.allocateBuffers();
        const int block = std::uniform_int_distribution<int>(1, 2048)(blocks);
        const std::vector<float> out = renderFrames(renderer, 8000, block);
        ASSERT_TRUE(allFinite(out)) << "seed " << seed;
    }
    for (const DeviceType& type : deviceTypes()) {
        const TypeStats& s = stats[type.number];
        EXPECT_GE(s.devices, 10) << type.name;
        if (type.number != 22) {
            EXPECT_EQ(s.nonFinite, 0) << type.name << " (peak " << s.peak << ")";
        }
        if (std::getenv("VEXA_PRINT_PEAKS"))
            std::printf("%-14s %4d devices, peak %.4g, %lld non-finite\n", std::string(type.name).c_str(), s.devices,
                        s.peak, s.nonFinite);
    }
}

}  // namespace
}  // namespace vexa::synth::testing
