#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "song_fixture.h"
#include "synth/device.h"
#include "synth/song_renderer.h"

namespace vexa::synth {
namespace {

using testing::device;

// A device that fills its buffer with its first parameter / 100 plus whatever arrived, and
// logs its ticks and renders; it stands in for real devices while testing the routing. From
// 250 on it writes a NaN and an infinity into its first frame, as a runaway device would.
struct Log {
    std::vector<std::string> events;
};

class ProbeDevice : public Device {
public:
    ProbeDevice(const DeviceInit& init, Log& log, int slot) : Device(init, 1), log_(log), slot_(slot) {}
    void tick() override {
        readRow();
        log_.events.push_back("tick " + std::to_string(slot_));
    }
    int render(float* buffer, int frames, float) override {
        log_.events.push_back("render " + std::to_string(slot_) + " " + std::to_string(frames));
        for (int i = 0; i < 2 * frames; ++i) buffer[i] += params_[0] / 100.0f;
        if (params_[0] >= 250) {
            buffer[0] = std::numeric_limits<float>::quiet_NaN();
            buffer[1] = std::numeric_limits<float>::infinity();
        }
        return params_[0] != 0;
    }
    void clearSignalState() override { log_.events.push_back("clear " + std::to_string(slot_)); }

private:
    Log& log_;
    int slot_;
};

struct Probe {
    Log log;
    std::unique_ptr<SongRenderer> renderer;
    explicit Probe(const std::vector<std::uint8_t>& blob) {
        int slot = 0;
        DeviceFactory factory = [this, &slot](const DeviceInit& init) {
            return std::make_unique<ProbeDevice>(init, log, ++slot);
        };
        renderer = std::make_unique<SongRenderer>(testing::loadSong(blob), platform::SampleServices{}, factory);
        renderer->allocateBuffers();
    }
    std::vector<float> block(int frames) {
        std::vector<float> out(2 * frames);
        renderer->renderBlock(out.data(), frames);
        return out;
    }
};

TEST(SongRenderer, RowClockFollowsTheControlTrack) {
    SongBuilder b;
    b.tempo(103, 4).control({{0xFF, 4, 103}, {0xFF, 0xFF, 0xFF}, {100, 2, 0xFF}, {0xFF, 0xFF, 60}});
    b.add(device(2, {{0, 0}}));
    Probe p(b.build());
    SongRenderer& r = *p.renderer;
    EXPECT_EQ(r.samplesPerRow(), 6422);
    EXPECT_EQ(r.rowCounter(), 0);
    EXPECT_EQ(r.samplesLeftInRow(), 0);
    r.advanceRow();
    EXPECT_EQ(r.rowCounter(), 1);
    EXPECT_EQ(r.samplesLeftInRow(), 6422);
    EXPECT_EQ(r.masterVolume(), 254);
    r.advanceRow();  // all 0xFF: nothing changes, samplesPerRow recomputed the same
    EXPECT_EQ(r.samplesLeftInRow(), 6422);
    r.advanceRow();
    EXPECT_EQ(r.masterVolume(), 100);
    EXPECT_EQ(r.rowsPerBeat(), 2);
    EXPECT_EQ(r.samplesPerRow(), 2646000 / 206);
    r.advanceRow();
    EXPECT_EQ(r.samplesPerRow(), 2646000 / 120);
    r.advanceRow();  // past the track: values stay
    EXPECT_EQ(r.samplesPerRow(), 2646000 / 120);
    EXPECT_EQ(r.rowCounter(), 5);
}

TEST(SongRenderer, ZeroTempoGivesALongFiniteRow) {
    SongBuilder b;
    b.tempo(0, 4).control({{0xFF, 0, 0xFF}});
    b.add(device(2, {{0, 0}}));
    Probe p(b.build());
    EXPECT_EQ(p.renderer->samplesPerRow(), 2646000);
    p.renderer->advanceRow();
    EXPECT_EQ(p.renderer->samplesPerRow(), 2646000);
}

TEST(SongRenderer, RoutesInProcessingOrderAndListOrder) {
    // slot 1 (instrument, type 20) -> slot 2 (effect, type 2) -> master, and 1 -> master directly.
    SongBuilder b;
    const int synth = b.add(device(20, {{50}}, 0, 0, 65535));
    const int fx = b.add(device(2, {{10}}));
    b.connect(synth, fx, 255).connect(synth, 0, 51).connect(fx, 0, 255);
    Probe p(b.build());
    p.renderer->advanceRow();
    const auto out = p.block(4);
    // fx renders 0.5 (routed in) + 0.1; master gets 0.5 * 51/255 + 0.6.
    EXPECT_FLOAT_EQ(out[0], 0.5f * (51.0f / 255.0f) + 0.6f);
    EXPECT_EQ(p.log.events.back(), "render 2 4");
}

TEST(SongRenderer, RenderRulesByType) {
    // An instrument outside its range renders only with input; effects of types 5, 16, 22 always
    // render; other effects only with input.
    SongBuilder b;
    b.add(device(20, {{10}}, 0, 5, 6));  // out of range at row 1
    b.add(device(5, {{10}}));
    b.add(device(16, {{10}}));
    b.add(device(22, {{10}}));
    b.add(device(24, {{10}}));
    Probe p(b.build());
    p.renderer->advanceRow();
    p.log.events.clear();
    p.block(1);
    EXPECT_EQ(p.log.events, (std::vector<std::string>{"render 2 1", "render 3 1", "render 4 1"}));
}

TEST(SongRenderer, InstrumentRangeComparesTheRowCounter) {
    SongBuilder b;
    b.add(device(20, {{10}}, 0, 128, 128));
    Probe p(b.build());
    for (int row = 0; row < 127; ++row) p.renderer->advanceRow();  // zero-based row 126 plays
    p.log.events.clear();
    p.block(1);
    EXPECT_TRUE(p.log.events.empty());
    p.renderer->advanceRow();  // zero-based row 127: rowCounter is 128
    p.block(1);
    EXPECT_EQ(p.log.events.back(), "render 1 1");
    p.renderer->advanceRow();
    p.log.events.clear();
    p.block(1);
    EXPECT_TRUE(p.log.events.empty());
}

TEST(SongRenderer, ConnectionIntoAnAlreadyRenderedDeviceIsLost) {
    SongBuilder b;
    const int fx = b.add(device(2, {{10}}));
    const int synth = b.add(device(20, {{50}}));
    b.connect(synth, fx).connect(fx, 0);
    b.order({2, 1, 0});
    Probe early(b.build());
    early.renderer->advanceRow();
    EXPECT_FLOAT_EQ(early.block(1)[0], 0.6f);

    b.order({1, 2, 0});  // fx first: its input arrives after it has rendered
    Probe late(b.build());
    late.renderer->advanceRow();
    EXPECT_FLOAT_EQ(late.block(1)[0], 0.0f);
}

TEST(SongRenderer, NoInfinityOrNaNLeavesADevice) {
    SongBuilder b;
    const int fx = b.add(device(2, {{10}}));
    const int runaway = b.add(device(20, {{250}}));
    b.connect(runaway, fx).connect(fx, 0);
    b.order({2, 1, 0});
    Probe p(b.build());
    p.renderer->advanceRow();
    // The runaway's first frame becomes silence, its other frames pass unchanged, and only the
    // runaway is asked to clear its state.
    EXPECT_EQ(p.block(2), (std::vector<float>{0.1f, 0.1f, 2.6f, 2.6f}));
    EXPECT_EQ(std::count(p.log.events.begin(), p.log.events.end(), "clear 2"), 1);
    EXPECT_EQ(std::count(p.log.events.begin(), p.log.events.end(), "clear 1"), 0);
}

// A reverb listed twice in the processing order renders twice a block, the second time over
// its own output: a feedback loop whose gain (eight combs, four all-passes) far exceeds 1,
// so its 1e-24 offsets grow past the float range within a second, with no input at all.
TEST(SongRenderer, AReverbFedBackOnItselfStaysFiniteAndAMutedRouteAddsNothing) {
    struct Case {
        std::uint8_t amount;
        bool heard;
    };
    for (const Case c : {Case{0, false}, Case{255, true}}) {
        SongBuilder b;
        b.length(64);
        const int reverb = b.add(device(22, {{0, 254, 0, 0, 0}}));
        b.add(device(2, {{0, 0}}));  // a second slot, so that the order has two entries
        b.connect(reverb, 0, c.amount).order({1, 1, 0});
        const std::vector<float> out = testing::renderSong(b.build(), 88200, 7);
        ASSERT_TRUE(testing::allFinite(out)) << int(c.amount);
        if (!c.heard) {
            EXPECT_EQ(testing::peak(out), 0.0) << "a route of amount 0 adds nothing";
            continue;
        }
        // It grew past the float range once (about frame 43,000) and started again from
        // silence: it sounds, and does not fall silent for good.
        const std::vector<float> end(out.end() - 2000, out.end());
        EXPECT_GT(testing::peak(out), 1e30);
        EXPECT_GT(testing::peak(end), 0.0);
    }
}

TEST(SongRenderer, ZeroReturnSuppressesRouting) {
    SongBuilder b;
    const int synth = b.add(device(20, {{0}}));
    b.connect(synth, 0);
    Probe p(b.build());
    p.renderer->advanceRow();
    EXPECT_FLOAT_EQ(p.block(2)[3], 0.0f);
}

TEST(SongRenderer, TicksEveryDeviceInSlotOrderAndStopsAtTheLastRow) {
    SongBuilder b;
    b.add(device(2, {{1}, {2}, {0xFF}}));
    b.add(device(2, {{7}}));
    Probe p(b.build());
    for (int i = 0; i < 5; ++i) p.renderer->advanceRow();
    EXPECT_EQ(p.log.events[0], "tick 1");
    EXPECT_EQ(p.log.events[1], "tick 2");
    EXPECT_EQ(p.renderer->device(1)->parameter(0), 2);  // 0xFF kept row 1's value
    EXPECT_EQ(p.renderer->device(1)->rowIndex(), 3);
    EXPECT_EQ(p.renderer->device(2)->rowIndex(), 1);
}

TEST(SongRenderer, OfflineBlocksNeverCrossARowEnd) {
    SongBuilder b;
    b.tempo(255, 254);  // 40 frames per row
    b.add(device(20, {{1}}));
    std::vector<int> sizes;
    Log log;
    DeviceFactory factory = [&](const DeviceInit& init) { return std::make_unique<ProbeDevice>(init, log, 1); };
    SongRenderer r(testing::loadSong(b.build()), {}, factory);
    OfflineRender offline(r, 30);
    std::vector<float> out(2 * 100);
    offline.render(out.data(), 100);
    std::vector<std::string> renders;
    for (const auto& e : log.events)
        if (e.rfind("render", 0) == 0) renders.push_back(e);
    EXPECT_EQ(renders,
              (std::vector<std::string>{"render 1 30", "render 1 10", "render 1 30", "render 1 10", "render 1 20"}));
}

}  // namespace
}  // namespace vexa::synth
