/*
 * Plays one synth device from events that arrive at any time. Setters queue notes and store
 * pending values; run() calls startRow() when a row is used up, which builds the row's bytes,
 * hands them to the device, ticks it and sets the row length. Audio then takes one of three paths:
 * rendered straight into the host's block, rendered ahead into unit_ and played out, or collected
 * in unit_, rendered and delayed through outRing_. No member is guarded, so callers must keep
 * calls from overlapping.
 */
#include "live/live_device.h"

#include <algorithm>
#include <cstring>

#include "synth/audio_format.h"
#include "synth/devices/percussion_synth.h"
#include "synth/devices/sample_kit.h"
#include "synth/device_factory.h"
#include "synth/float_mode.h"
#include "synth/non_finite.h"
#include "synth/source/song_layout.h"

namespace vexa::live {

namespace {

constexpr int kSampleKitType = 18;  // its cells: note, kit slot, volume, command, value
constexpr int kPercussionType = 1;
constexpr std::size_t kRingFrames = 2 * static_cast<std::size_t>(synth::kMaxBlockFrames);

int noteColumnsOf(const synth::DeviceType& type, int voiceColumns) {
    return type.fixedNoteColumns + (type.usesVoiceColumns() ? voiceColumns : 0);
}

int cellWidthOf(const synth::DeviceType& type) { return type.usesVoiceColumns() ? type.voiceColumnWidth : 1; }

// The percussion synth has no note columns: its three voices start from hit parameters. Keys
// play them by pitch class as a General MIDI kit lays them out: C (kick) the first, D (snare)
// the second, F# (closed hi-hat) the third.
int percussionHit(int key) {
    // Octaves are ignored: keys 36, 38 and 42 give 0, 2 and 6, and so does the same pitch class
    // elsewhere. Other keys return -1 and stay silent.
    switch (key % 12) {
    case 0: return synth::PercussionSynth::aHit;
    case 2: return synth::PercussionSynth::bHit;
    case 6: return synth::PercussionSynth::cHit;
    default: return -1;
    }
}

// Doubling maps MIDI 1..127 to 2..254, so 100 becomes 200. The cap keeps 0xFF free, which in a
// cell means no value.
std::uint8_t velocityByte(int velocity) { return static_cast<std::uint8_t>(std::clamp(velocity * 2, 1, 254)); }

// What a sample device holds without samples of its own: a sample kit with no samples, a
// granular sampler with an empty raw sample, a sound-bank sampler pointing past every bank.
std::vector<std::uint8_t> emptyExtra(int type) {
    switch (type) {
    case 18: return {0};
    case 21: return std::vector<std::uint8_t>(26, 0);
    case 23: return {0, 60, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    default: return {};
    }
}

}  // namespace

LiveDevice::LiveDevice(int type, int voiceColumns, std::span<const std::uint8_t> extra,
                       const platform::SampleServices& services)
    : type_(*synth::findDeviceType(type)),
      voiceColumns_(type_.usesVoiceColumns() ? std::clamp(voiceColumns, 1, synth::kMaxNoteColumns) : 0),
      env_(std::make_unique<synth::SynthEnvironment>()),
      floatMode_(synth::floatMode()),
      notes_(noteColumnsOf(type_, voiceColumns_)),
      unit_(2 * static_cast<std::size_t>(synth::kMaxBlockFrames)),
      outRing_(2 * kRingFrames) {
    // blank_ keeps this untouched row as the template that buildRow() copies back at each row
    // start.
    row_ = synth::source::layoutOf(type, voiceColumns_).blankRow;
    row_.resize(static_cast<std::size_t>(type_.recordSize(voiceColumns_)), 0);
    blank_ = row_;
    // Must stay alive until createDevice returns, because init holds a span over it, not a copy.
    const std::vector<std::uint8_t> empty = extra.empty() ? emptyExtra(type) : std::vector<std::uint8_t>{};
    synth::DeviceInit init{*env_,
                           type,
                           1,
                           voiceColumns_,
                           static_cast<int>(blank_.size()),
                           blank_,
                           extra.empty() ? std::span(empty) : extra,
                           services};
    device_ = synth::createDevice(init);
    // Read before any row is played. With values_ and written_ starting equal to the defaults, the
    // first row carries no parameter bytes unless setParameter() changed one.
    for (int j = 0; j < type_.parameterCount() && j < synth::kMaxParameters; ++j) defaults_[j] = device_->parameter(j);
    values_ = defaults_;
    written_ = defaults_;
    samplesPerRow_ = synth::samplesPerRowFor(tempo_, rowsPerBeat_);
}

LiveDevice::~LiveDevice() = default;

void LiveDevice::setParameter(int column, int value) {
    if (column < 0 || column >= type_.parameterCount() || column >= synth::kMaxParameters) return;
    // 255 is excluded because 0xFF in a parameter cell means no change.
    values_[column] = static_cast<std::uint8_t>(std::clamp(value, 0, 254));
}

void LiveDevice::noteOn(int key, int velocity, int channel) {
    // MIDI convention: a note-on with velocity 0 is a note-off.
    if (velocity <= 0) return noteOff(key);
    if (eventCount_ == kMaxEventsPerRow) {
        ++dropped_;
        return;
    }
    events_[eventCount_++] = {true, key & 127, std::min(velocity, 127), channel & 15};
}

void LiveDevice::noteOff(int key) {
    if (eventCount_ == kMaxEventsPerRow) {
        ++dropped_;
        return;
    }
    events_[eventCount_++] = {false, key & 127, 0, 0};
}

void LiveDevice::allNotesOff() {
    // Everything held is released at the next row; notes queued for it are dropped.
    eventCount_ = 0;
    // The releases come from the held columns, not from the queue, so keys that never sounded get
    // none. The discarded events are not added to dropped_.
    for (int c = 0; c < notes_.columns(); ++c)
        if (notes_.heldKey(c) >= 0) events_[eventCount_++] = {false, notes_.heldKey(c), 0, 0};
}

void LiveDevice::setTiming(int tempo, int rowsPerBeat) {
    // Kept apart from tempo_ so that the row being played keeps the length it started with.
    nextTempo_ = std::clamp(tempo, 1, 255);
    nextRowsPerBeat_ = std::clamp(rowsPerBeat, 1, 255);
}

void LiveDevice::setExact(bool exact) { nextExact_ = exact; }

void LiveDevice::pushOutput(const float* frames, int count) {
    for (int i = 0; i < count; ++i) {
        // Positions count frames, each two floats wide. The caller must keep the fill within
        // kRingFrames, as nothing here stops an overrun.
        const std::size_t at = (ringRead_ + ringFill_) % kRingFrames;
        outRing_[2 * at] = frames ? frames[2 * i] : 0.0f;
        outRing_[2 * at + 1] = frames ? frames[2 * i + 1] : 0.0f;
        ++ringFill_;
    }
}

void LiveDevice::restartRows() {
    // Only an exact-mode effect holds input not yet rendered. Rendering that part restores the
    // delay: with latency 5000 and 2000 frames taken in, the ring holds 3000, and pushing 2000
    // brings it back to 5000.
    if (exact_ && !isInstrument() && unitLength_ > 0 && unitPosition_ > 0) {
        renderUnit(unit_.data(), unitPosition_);
        pushOutput(unit_.data(), unitPosition_);
    }
    unitLength_ = unitPosition_ = 0;
    // Zero makes run() start a new row before its next frame.
    rowLeft_ = 0;
}

int LiveDevice::latency() const {
    // Uses the pending mode, so a host that asks right after setExact() gets the coming figure.
    // Until the first unit fixes latency_, the result is an estimate from the pending timing.
    if (isInstrument() || !nextExact_) return 0;
    if (exact_ && latency_ > 0) return latency_;
    return std::min(synth::samplesPerRowFor(nextTempo_, nextRowsPerBeat_), synth::kMaxBlockFrames);
}

void LiveDevice::buildRow() {
    std::copy(blank_.begin(), blank_.end(), row_.begin());
    const int parameters = std::min(type_.parameterCount(), synth::kMaxParameters);
    // A parameter is written only in the row where it changes: going from 40 to 60 puts 60 in one
    // row, and later rows keep the blank byte. Updating written_ in the same statement is what
    // ends the repeat.
    for (int j = 0; j < parameters; ++j)
        if (values_[j] != written_[j]) row_[j] = written_[j] = values_[j];

    const int cell = cellWidthOf(type_);
    const bool kit = type_.number == kSampleKitType;
    if (notes_.columns() == 0) {  // the percussion synth
        // Note-offs have no effect on hits, and two hits on one voice in a row leave the later
        // velocity.
        for (int i = 0; i < eventCount_; ++i) {
            const NoteColumns::Event& e = events_[i];
            const int hit = e.on && type_.number == kPercussionType ? percussionHit(e.key) : -1;
            if (hit >= 0) row_[hit] = velocityByte(e.velocity);
        }
        notes_.beginRow();
    } else {
        // Keys without a note byte never reach the columns.
        int kept = 0;
        // Compacts the queue in place; kept never passes i, so no unread event is overwritten.
        // Note-offs for such keys vanish uncounted.
        for (int i = 0; i < eventCount_; ++i)
            if (noteByteForKey(events_[i].key) != 0)
                events_[kept++] = events_[i];
            else if (events_[i].on)
                ++dropped_;
        eventCount_ = kept;
        notes_.place(events_.data(), eventCount_, true, placed_.data());
        for (int i = 0; i < eventCount_; ++i) {
            const NoteColumns::Event& e = events_[i];
            if (!e.on) continue;
            if (placed_[i] < 0) {
                ++dropped_;
                continue;
            }
            // Note cells follow the parameters: with 20 parameters and cells of 5 bytes, column 2
            // starts at byte 30.
            std::uint8_t* at = row_.data() + parameters + static_cast<std::ptrdiff_t>(placed_[i]) * cell;
            at[0] = noteByteForKey(e.key);
            if (kit) {
                // The MIDI channel picks the kit slot, and channels beyond the last slot fall back
                // to slot 0.
                at[1] = static_cast<std::uint8_t>(e.channel < synth::kKitSlots ? e.channel : 0);
                at[2] = velocityByte(e.velocity);
            }
        }
        // In a note cell 0xFF releases the voice, unlike in a parameter cell, where it means no
        // value.
        for (int c = 0; c < notes_.columns(); ++c)
            if (notes_.byte(c) == NoteColumns::kRelease) row_[parameters + static_cast<std::size_t>(c) * cell] = 0xFF;
    }
    eventCount_ = 0;
}

void LiveDevice::startRow() {
    // The mode changes only here, between rows, because unit_ and the ring are used differently in
    // each mode. Zeroing latency_ makes an exact effect queue its leading silence anew.
    if (nextExact_ != exact_) {
        exact_ = nextExact_;
        ringRead_ = ringFill_ = 0;
        latency_ = 0;
        unitLength_ = unitPosition_ = 0;
    }
    buildRow();
    // The row must be set before tick(), which starts it. rowLeft_ is refilled afterwards from the
    // new timing.
    device_->setNextRow(row_.data());
    device_->tick();
    tempo_ = nextTempo_;
    rowsPerBeat_ = nextRowsPerBeat_;
    samplesPerRow_ = synth::samplesPerRowFor(tempo_, rowsPerBeat_);
    rowLeft_ = samplesPerRow_;
    ++rowsStarted_;
}

int LiveDevice::renderUnit(float* buffer, int frames) {
    // A NaN or infinity from the host could lodge in filter or delay state and spoil later blocks,
    // so the input is cleaned before the device sees it.
    synth::clearNonFinite(buffer, 2 * frames);
    // An effect that renders only on input: a song skips it in a block where nothing was routed
    // into it, and what a source routes is only ever silent when it rendered nothing. So a
    // silent input skips it here, and its state waits as it would in the song.
    if (type_.rule == synth::RenderRule::onInput) {
        bool any = false;
        for (int i = 0; i < 2 * frames && !any; ++i) any = buffer[i] != 0.0f;
        if (!any) return 0;
    }
    // The device runs under its own floating-point mode, and the host's is put back afterwards.
    // Saving the mode after render() carries any change the device made into its next block.
    const std::uint32_t hostMode = synth::floatMode();
    synth::setFloatMode(floatMode_);
    const int routed = device_->render(buffer, frames, 1.0f);
    // Bad output means the device's signal state may hold bad values too, so it is reset, or the
    // next block could fail the same way.
    if (synth::clearNonFinite(buffer, 2 * frames)) device_->clearSignalState();
    floatMode_ = synth::floatMode();
    synth::setFloatMode(hostMode);
    // When nothing was rendered the buffer may still hold the input, which would otherwise pass
    // through as output.
    if (!routed) std::memset(buffer, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
    return routed;
}

namespace {

// The offset is in frames and applies to the planar side alone: with offset 100, frame 3 goes from
// in[0][103] to to[6].
void interleave(const float* const in[2], int offset, int frames, float* to) {
    for (int i = 0; i < frames; ++i) {
        to[2 * i] = in[0][offset + i];
        to[2 * i + 1] = in[1][offset + i];
    }
}

void deinterleave(const float* from, int frames, float* const out[2], int offset) {
    for (int i = 0; i < frames; ++i) {
        out[0][offset + i] = from[2 * i];
        out[1][offset + i] = from[2 * i + 1];
    }
}

}  // namespace

void LiveDevice::run(const float* const in[2], float* const out[2], int frames) {
    int done = 0;
    // The startRow() branches continue without advancing done, so a row boundary costs no output
    // frame.
    while (done < frames) {
        const int count = frames - done;
        int step = 0;
        if (!exact_) {
            if (rowLeft_ == 0) {
                startRow();
                continue;
            }
            // With 512 frames asked and 200 left in the row, this renders 200, starts a row and
            // then renders up to 312.
            step = std::min({count, rowLeft_, synth::kMaxBlockFrames});
            if (isInstrument()) {
                std::memset(unit_.data(), 0, sizeof(float) * 2 * static_cast<std::size_t>(step));
            } else {
                interleave(in, done, step, unit_.data());
            }
            renderUnit(unit_.data(), step);
            deinterleave(unit_.data(), step, out, done);
            rowLeft_ -= step;
        } else if (isInstrument()) {
            // Played-out frames are checked before rowLeft_, which drops by the whole unit as soon
            // as it is rendered and can be 0 while frames still wait.
            if (unitPosition_ == unitLength_) {
                if (rowLeft_ == 0) {
                    startRow();
                    continue;
                }
                const int n = std::min(rowLeft_, synth::kMaxBlockFrames);
                std::memset(unit_.data(), 0, sizeof(float) * 2 * static_cast<std::size_t>(n));
                renderUnit(unit_.data(), n);
                rowLeft_ -= n;
                unitLength_ = n;
                unitPosition_ = 0;
            }
            step = std::min(count, unitLength_ - unitPosition_);
            deinterleave(unit_.data() + 2 * static_cast<std::size_t>(unitPosition_), step, out, done);
            unitPosition_ += step;
        } else {
            if (unitLength_ == 0) {
                if (rowLeft_ == 0) {
                    startRow();
                    continue;
                }
                const int n = std::min(rowLeft_, synth::kMaxBlockFrames);
                // With latency 5000 and a new unit of 6000, 1000 frames of silence are added. A
                // shorter unit leaves the delay as it is, so latency_ does not shrink within the
                // mode.
                if (n > latency_) {  // a longer row than the output is behind: wait longer
                    pushOutput(nullptr, n - latency_);
                    latency_ = n;
                }
                unitLength_ = n;
                unitPosition_ = 0;
            }
            step = std::min(count, unitLength_ - unitPosition_);
            // Input is taken before output is written because both may be the same buffer.
            interleave(in, done, step, unit_.data() + 2 * static_cast<std::size_t>(unitPosition_));
            for (int i = 0; i < step; ++i) {
                out[0][done + i] = outRing_[2 * ringRead_];
                out[1][done + i] = outRing_[2 * ringRead_ + 1];
                ringRead_ = (ringRead_ + 1) % kRingFrames;
            }
            // While a unit fills, ringFill_ + unitPosition_ equals latency_. Since no unit is
            // longer than latency_, the ring cannot run dry.
            ringFill_ -= static_cast<std::size_t>(step);
            unitPosition_ += step;
            if (unitPosition_ == unitLength_) {
                renderUnit(unit_.data(), unitLength_);
                pushOutput(unit_.data(), unitLength_);
                // Unlike the instrument path, the row is charged only once the full unit has been
                // taken in and rendered.
                rowLeft_ -= unitLength_;
                unitLength_ = unitPosition_ = 0;
            }
        }
        done += step;
    }
}

}  // namespace vexa::live
