#pragma once
// Turns a song into sound: the devices of its slots, one stereo mix buffer per slot, the
// routing, and the row clock. `advanceRow` starts each row; `renderBlock` renders a block
// that never crosses a row end.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "platform/samples/sample_services.h"
#include "synth/signal_tables.h"
#include "synth/song.h"

namespace vexa::synth {

// Makes the device of one slot; the default is the factory of all device types.
using DeviceFactory = std::function<std::unique_ptr<Device>(const DeviceInit&)>;

class BlockPlan;
class BudgetedSoundBank;

class SongRenderer {
public:
    // Builds the shared tables, then creates the devices in slot order.
    explicit SongRenderer(Song song, const platform::SampleServices& services = {}, const DeviceFactory& factory = {});
    SongRenderer(const SongRenderer&) = delete;
    SongRenderer& operator=(const SongRenderer&) = delete;
    ~SongRenderer();

    // Allocates and zeroes the mix buffers and input flags; renderBlock needs them.
    void allocateBuffers();
    // Ticks every device, applies the control track row, and starts the next row.
    void advanceRow();
    // Renders `frames` (1..44100, not across a row end) stereo frames into `out`.
    void renderBlock(float* out, int frames);
    // Renders on `threads` threads, the caller's included (1, the default: on the caller's
    // alone): starts (or stops) a fixed pool of helpers, which render the devices whose inputs
    // are complete at the same time, and a synthesizer's voices side by side. The output is
    // the same to the bit. Not to be called while a block renders.
    void setThreads(int threads);
    int threads() const;

    int tempo() const { return tempo_; }
    int rowsPerBeat() const { return rowsPerBeat_; }
    int samplesPerRow() const { return samplesPerRow_; }
    int rowCounter() const { return rowCounter_; }
    int samplesLeftInRow() const { return samplesLeftInRow_; }
    void consumeFrames(int frames) { samplesLeftInRow_ -= frames; }
    std::uint8_t masterVolume() const { return masterVolume_; }

    const Song& song() const { return song_; }
    Device* device(int slot) const { return devices_[slot].get(); }
    SynthEnvironment& environment() { return *env_; }

private:
    friend class BlockPlan;
    bool shouldRender(int slot) const;
    void route(int slot, int frames);
    // What the device of `slot` does in a block once its input is complete, but the routing;
    // nonzero when its output is to be routed. renderParts is the same in the device's parts
    // (0..parts-1 each once, on any thread, then finishParts).
    int renderDevice(int slot, int frames);
    void beginParts(int slot, int frames);
    int finishParts(int slot, int frames);

    Song song_;
    std::unique_ptr<SynthEnvironment> env_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<float> mixBuffers_;  // deviceCount x 2 x kMaxBlockFrames
    std::vector<std::uint8_t> hasInput_;
    std::vector<float> gains_;  // per connection, amount / 255
    int tempo_ = 0;
    int rowsPerBeat_ = 0;
    int samplesPerRow_ = 0;
    int rowCounter_ = 0;
    int samplesLeftInRow_ = 0;
    std::uint8_t masterVolume_ = 254;
    std::unique_ptr<BlockPlan> plan_;          // set while rendering on several threads
    std::unique_ptr<BudgetedSoundBank> bank_;  // the services' bank, within the sample budget
    platform::SampleServices services_;        // what the devices were given: the decoder and bank_
};

}  // namespace vexa::synth
