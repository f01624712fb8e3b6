/*
 * Renders a song block by block: a device per slot above 0 works in place in that slot's mix
 * buffer, and route adds the scaled result to the buffers it feeds, until slot 0's buffer holds
 * the mix copied to the caller. A caller starts each row with advanceRow, then renders blocks
 * within it and subtracts their frames from samplesLeftInRow_. The row clock decides which
 * instruments sound, while hasInput_ records which slots were fed earlier in the same block, so
 * results depend on the song's processing order. With a BlockPlan set, the plan gets the first
 * chance at each block.
 */
#include "synth/song_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "synth/audio_format.h"
#include "synth/block_plan.h"
#include "synth/device_factory.h"
#include "synth/sample_budget.h"
#include "synth/device_types.h"
#include "synth/non_finite.h"

namespace vexa::synth {

namespace {
// Two floats per frame at the largest block size. It is also the stride between slots, so the
// buffer of slot s starts at kMixFloats * s however short the block is.
constexpr std::size_t kMixFloats = 2 * static_cast<std::size_t>(kMaxBlockFrames);
}  // namespace

SongRenderer::SongRenderer(Song song, const platform::SampleServices& services, const DeviceFactory& factory)
    : song_(std::move(song)), env_(std::make_unique<SynthEnvironment>()) {
    tempo_ = song_.tempo;
    rowsPerBeat_ = song_.rowsPerBeat;
    samplesPerRow_ = samplesPerRowFor(tempo_, rowsPerBeat_);
    devices_.resize(song_.deviceCount);
    // Bank waves come out of what the stored samples leave of the song's budget.
    services_ = services;
    if (services.soundBank) {
        bank_ = std::make_unique<BudgetedSoundBank>(*services.soundBank, sampleUse(song_, nullptr).stored);
        // Swapped in before the loop below, so the devices are created with the budgeted bank and
        // not the caller's.
        services_.soundBank = bank_.get();
    }
    // Slot 0 keeps a null device: it is only a buffer that others mix into. Code that walks
    // devices_ starts at 1 or tests for null.
    for (int slot = 1; slot < song_.deviceCount; ++slot) {
        const DeviceBlock& block = song_.blocks[slot];
        DeviceInit init{*env_,
                        block.type,
                        block.rowCount,
                        block.voiceColumns,
                        block.recordSize,
                        song_.rows(block),
                        song_.extra(block),
                        services_};
        devices_[slot] = factory ? factory(init) : createDevice(init);
    }
    // Kept in step with song_.connections, since route uses one index for both. An amount of 255
    // gives gain 1, and 51 gives 0.2.
    for (const Connection& c : song_.connections) gains_.push_back(static_cast<float>(c.amount) / 255.0f);
}

SongRenderer::~SongRenderer() = default;

void SongRenderer::setThreads(int threads) {
    // Dropping the old plan first means the two plans do not exist side by side. For one thread or
    // fewer plan_ stays null and renderBlock uses its serial loop.
    plan_.reset();
    if (threads > 1) plan_ = BlockPlan::make(*this, threads);
}

int SongRenderer::threads() const { return plan_ ? plan_->threads() : 1; }

void SongRenderer::allocateBuffers() {
    mixBuffers_.assign(kMixFloats * song_.deviceCount, 0.0f);
    hasInput_.assign(song_.deviceCount, 0);
}

void SongRenderer::advanceRow() {
    // Ticks come before the control row is read, so tempo_ and samplesPerRow_ still hold the
    // previous row's values here.
    for (int slot = 1; slot < song_.deviceCount; ++slot)
        if (devices_[slot]) devices_[slot]->tick();
    const ControlTrack& control = song_.control;
    // The counter is still zero-based at this point: the first call applies control row 0. A value
    // of 0xFF leaves the current setting, and past the end of the track all three settings
    // persist.
    if (static_cast<std::size_t>(rowCounter_) < control.rows()) {
        if (control.masterVolume[rowCounter_] != 0xFF) masterVolume_ = control.masterVolume[rowCounter_];
        if (control.rowsPerBeat[rowCounter_] != 0xFF) rowsPerBeat_ = control.rowsPerBeat[rowCounter_];
        if (control.tempo[rowCounter_] != 0xFF) tempo_ = control.tempo[rowCounter_];
        samplesPerRow_ = samplesPerRowFor(tempo_, rowsPerBeat_);
    }
    // From here until the next call the counter is the one-based number of the playing row, which
    // is what shouldRender compares.
    rowCounter_ += 1;
    samplesLeftInRow_ = samplesPerRow_;
}

bool SongRenderer::shouldRender(int slot) const {
    switch (renderRule(song_.deviceTypes[slot])) {
    case RenderRule::instrument: {
        const DeviceBlock& block = song_.blocks[slot];
        // The range is one-based and inclusive: 1 to 4 covers the first four rows. Outside it the
        // instrument still renders in a block where something feeds it.
        return (block.rangeStart <= rowCounter_ && rowCounter_ <= block.rangeEnd) || hasInput_[slot];
    }
    case RenderRule::alwaysRenders: return true;
    case RenderRule::onInput: return hasInput_[slot] != 0;
    case RenderRule::none: return false;
    }
    return false;
}

void SongRenderer::route(int slot, int frames) {
    const float* source = mixBuffers_.data() + kMixFloats * slot;
    const int count = 2 * frames;
    for (std::size_t k = 0; k < song_.connections.size(); ++k) {
        const Connection& c = song_.connections[k];
        if (c.source != slot) continue;
        hasInput_[c.destination] = 1;
        if (c.amount == 0) continue;  // adds nothing (the destination still counts as fed)
        float* destination = mixBuffers_.data() + kMixFloats * c.destination;
        const float gain = gains_[k];
        // Adding, not assigning, lets several sources share a destination; this relies on
        // renderBlock having zeroed the buffers.
        for (int i = 0; i < count; ++i) destination[i] += source[i] * gain;
    }
}

void SongRenderer::renderBlock(float* out, int frames) {
    if (mixBuffers_.empty()) allocateBuffers();
    // A longer request is cut, and nothing is written to out past the cut.
    frames = std::clamp(frames, 0, kMaxBlockFrames);
    const std::size_t bytes = sizeof(float) * 2 * static_cast<std::size_t>(frames);
    // Only the part this block uses is cleared. Whatever a device routes to a slot that has
    // already had its turn is wiped here at the next block, unheard.
    for (int slot = 0; slot < song_.deviceCount; ++slot) std::memset(mixBuffers_.data() + kMixFloats * slot, 0, bytes);
    std::fill(hasInput_.begin(), hasInput_.end(), 0);
    if (frames == 0) return;
    if (song_.deviceCount == 0) {
        std::memset(out, 0, bytes);
        return;
    }

    // When the plan returns false, the serial loop below renders the block instead.
    if (plan_ && plan_->render(frames)) {
        clearNonFinite(mixBuffers_.data(), 2 * frames);
        std::memcpy(out, mixBuffers_.data(), bytes);
        return;
    }
    // The last entry of the order is left out: with 4 slots, entries 0 to 2 are rendered. In songs
    // built by assembleProgram with a derived order, that last entry is slot 0.
    for (int k = 0; k + 1 < song_.deviceCount; ++k) {
        const int slot = song_.processingOrder[k];
        Device* device = devices_[slot].get();
        // Tested at the slot's own turn, because route calls made earlier in this loop may just
        // have set its hasInput_ flag.
        if (!device || !shouldRender(slot)) continue;
        if (renderDevice(slot, frames) != 0) route(slot, frames);
    }
    clearNonFinite(mixBuffers_.data(), 2 * frames);  // sums of huge outputs can overflow
    std::memcpy(out, mixBuffers_.data(), bytes);
}

int SongRenderer::renderDevice(int slot, int frames) {
    Device* device = devices_[slot].get();
    // No infinity or NaN enters or leaves a device: inputs that overflowed are silenced,
    // and a device whose output went non-finite starts again from silence.
    float* buffer = mixBuffers_.data() + kMixFloats * slot;
    clearNonFinite(buffer, 2 * frames);
    const int routed = device->render(buffer, frames, 1.0f);
    if (clearNonFinite(buffer, 2 * frames)) device->clearSignalState();
    return routed;
}

// First step of the split form of renderDevice. It cleans the input once, before the parts run,
// and finishParts then does the output check that renderDevice does after its single render call.
void SongRenderer::beginParts(int slot, int frames) {
    clearNonFinite(mixBuffers_.data() + kMixFloats * slot, 2 * frames);
}

int SongRenderer::finishParts(int slot, int frames) {
    Device* device = devices_[slot].get();
    float* buffer = mixBuffers_.data() + kMixFloats * slot;
    const int routed = device->finishParts(buffer, frames);
    if (clearNonFinite(buffer, 2 * frames)) device->clearSignalState();
    return routed;
}

}  // namespace vexa::synth
