#pragma once
// The framework every device type implements: the row clock (`tick`) and the block
// renderer (`render`), over the parameter rows of the device's block in the song.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "synth/row_table.h"
#include "platform/samples/sample_services.h"
#include "synth/signal_tables.h"

namespace vexa::synth {

// Everything a device constructor receives. The reader has already checked that the
// column data and the extra data lie inside the song.
struct DeviceInit {
    SynthEnvironment& env;
    int type = 0;
    int rowCount = 0;      // C
    int voiceColumns = 0;  // D, 0..10 for the types that use it
    int recordSize = 0;    // R, the bytes of one parameter row (the reader works it out from the type and D)
    std::span<const std::uint8_t> rows;   // C x R bytes, column by column
    std::span<const std::uint8_t> extra;  // extra data of types 18, 21 and 23
    const platform::SampleServices& services;
};

constexpr int kMaxParameters = 32;

class Device {
public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Called once at the start of every row: reads the next parameter row and applies it.
    virtual void tick() { readRow(); }
    // Processes or produces `frames` stereo frames in place in `buffer`. Nonzero when the
    // buffer holds output to be routed on.
    virtual int render(float* buffer, int frames, float scale) = 0;
    // Called by the renderer when this device's output held an infinity or a NaN (which the
    // renderer has replaced by 0): empties the delay lines and filter memories that carry
    // signal, so the device sounds again from silence. Parameters, rows and notes stay.
    // Devices without signal memory keep the default, which does nothing.
    virtual void clearSignalState() {}

    // Rendering a block on several threads. A device whose work splits into independent
    // parts (a synthesizer's voices) says how many it has in this block (0: it renders in one
    // piece); each part then renders into storage of its own, possibly at the same time as the
    // others, and finishParts combines them into `buffer` in a fixed order, giving exactly what
    // render gives, and returns what render returns. prepareParts, called once before the
    // first such block, makes that storage; without it a device has no parts.
    virtual void prepareParts() {}
    virtual int parallelParts() const { return 0; }
    // `buffer` holds the block's input, and is only read while the parts render.
    virtual void renderPart(int /*part*/, const float* /*buffer*/, int /*frames*/, float /*scale*/) {}
    virtual int finishParts(float* /*buffer*/, int /*frames*/) { return 0; }
    // True when the next render may draw from the shared generator or noise reader: devices
    // that do keep their order with each other, so the draws do too.
    virtual bool drawsShared() const { return false; }
    // True for a device whose render changes its thread's floating-point mode (synth/float_mode.h).
    virtual bool setsFloatMode() const { return false; }

    // Live playing (a plugin host, live MIDI): the row the next tick reads, `recordSize` bytes,
    // in place of the song's rows. A device built with one row reads it exactly as a song row.
    // Allocates nothing.
    void setNextRow(const std::uint8_t* row);

    int rowIndex() const { return rowIndex_; }
    int rowCount() const { return rowCount_; }
    std::uint8_t parameter(int column) const { return params_[column]; }

protected:
    Device(const DeviceInit& init, int parameterCount);

    // The standard tick: when rows remain, takes the next row, increments the row index and
    // stores every parameter byte that is not 0xFF. Returns the row, or null at the end.
    const std::uint8_t* readRow();

    SynthEnvironment& env_;
    int rowIndex_ = 0;
    int rowCount_ = 0;
    std::array<std::uint8_t, kMaxParameters> params_{};
    RowTable rows_;
    int parameterCount_ = 0;
};

}  // namespace vexa::synth
