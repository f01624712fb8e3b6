#pragma once
// One device of the synthesizer played live (a plugin in a host, a keyboard): notes,
// parameter values and tempo arrive at any time and take effect at the next row start, in
// the row a song would hold them in, so what is heard is what the song written from the same
// events renders.
//
// Two ways of cutting blocks:
// - exact (the default): the device renders as the song renderer cuts its blocks, each row in
//   one piece (44100 frames at most). An instrument renders a row when the row starts (no
//   latency; the work of a row falls in the host block where it starts). An effect needs the
//   row's whole input first: its output comes one row (at most 44100 frames) late, latency()
//   says how late.
// - low latency: the device renders the host's blocks as they come (cut at row starts), with
//   no latency. Devices whose sound depends on the block length then sound slightly different.
//
// Effects that a song renders only when something is routed into them skip the blocks whose
// input is all zero. Rows count from construction, or from the last restartRows. Nothing here allocates, locks or
// touches a file after construction.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "live/note_columns.h"
#include "synth/device.h"
#include "synth/device_types.h"
#include "synth/signal_tables.h"

namespace vexa::live {

class LiveDevice {
public:
    // A fresh device of `type` (a type that makes a device) with `voiceColumns` note columns
    // (types with voice columns, 1..10) and `extra` (the extra data of types 18, 21 and 23).
    LiveDevice(int type, int voiceColumns, std::span<const std::uint8_t> extra,
               const platform::SampleServices& services = {});
    ~LiveDevice();
    LiveDevice(const LiveDevice&) = delete;
    LiveDevice& operator=(const LiveDevice&) = delete;

    const synth::DeviceType& type() const { return type_; }
    bool isInstrument() const { return type_.rule == synth::RenderRule::instrument; }
    int voiceColumns() const { return voiceColumns_; }
    int noteColumns() const { return notes_.columns(); }
    // The value a parameter has in a fresh device block (the device before its first row).
    std::uint8_t defaultValue(int column) const { return defaults_[column]; }

    // Events for the next row start. Values are clamped to 0..254 (parameters) and 1..255
    // (tempo bytes).
    void setParameter(int column, int value);
    void noteOn(int key, int velocity, int channel = 0);
    void noteOff(int key);
    void allNotesOff();
    void setTiming(int tempo, int rowsPerBeat);
    void setExact(bool exact);  // from the next row start
    // Ends the current row here: the next frame starts a row (with the events queued so far),
    // so rows line up with a point the host names (its transport starting). The part of a
    // row an instrument rendered ahead is dropped; an effect renders the part it has.
    void restartRows();

    // Renders `frames` frames: planar stereo `in` (effects; ignored by instruments) to `out`.
    // `in` and `out` may be the same buffers.
    void run(const float* const in[2], float* const out[2], int frames);
    // Output frames behind input (effects in the exact mode; 0 otherwise).
    int latency() const;

    std::uint8_t value(int column) const { return values_[column]; }
    int tempo() const { return tempo_; }
    int rowsPerBeat() const { return rowsPerBeat_; }
    std::uint64_t rowsStarted() const { return rowsStarted_; }
    // Events dropped because the row's queue was full, or a note found no column.
    std::uint64_t dropped() const { return dropped_; }
    // Key (or -1) of each note column, for a status line.
    int heldKey(int column) const { return notes_.heldKey(column); }

    static constexpr int kMaxEventsPerRow = NoteColumns::kMaxRowEvents;

private:
    void startRow();
    void buildRow();
    int renderUnit(float* interleaved, int frames);         // one device block; the buffer holds the input
    void pushOutput(const float* interleaved, int frames);  // to the effect's output ring; null: silence

    const synth::DeviceType& type_;
    int voiceColumns_ = 0;
    std::unique_ptr<synth::SynthEnvironment> env_;
    std::unique_ptr<synth::Device> device_;
    std::uint32_t floatMode_ = 0;  // the device's own thread mode, kept between calls

    std::array<std::uint8_t, synth::kMaxParameters> defaults_{};
    std::array<std::uint8_t, synth::kMaxParameters> values_{};
    std::array<std::uint8_t, synth::kMaxParameters> written_{};
    std::array<NoteColumns::Event, kMaxEventsPerRow> events_{};
    std::array<int, kMaxEventsPerRow> placed_{};
    int eventCount_ = 0;
    NoteColumns notes_;
    std::vector<std::uint8_t> blank_;  // parameters 0xFF, notes empty
    std::vector<std::uint8_t> row_;

    int tempo_ = 120, rowsPerBeat_ = 4;
    int nextTempo_ = 120, nextRowsPerBeat_ = 4;
    int samplesPerRow_ = 0;
    int rowLeft_ = 0;  // frames of the current row not rendered (instruments) or not taken in (effects)
    bool exact_ = true, nextExact_ = true;
    std::uint64_t rowsStarted_ = 0;
    std::uint64_t dropped_ = 0;

    // Exact mode: the unit (one renderer block) being played out or filled.
    std::vector<float> unit_;  // 2 x kMaxBlockFrames, interleaved
    int unitLength_ = 0;
    int unitPosition_ = 0;
    // Effects in the exact mode: rendered output waiting, latency_ frames ahead of its input.
    std::vector<float> outRing_;  // 2 x (2 x kMaxBlockFrames)
    std::size_t ringRead_ = 0;
    std::size_t ringFill_ = 0;  // frames
    int latency_ = 0;
};

}  // namespace vexa::live
