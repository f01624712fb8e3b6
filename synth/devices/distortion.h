#pragma once
// Three memoryless waveshapers that treat every sample of both channels alike:
// type 2 a hard clipper, type 6 a static compressor curve, type 15 a wavefolder.
// Each divides its input by `scale`, multiplies its output by it, and returns 1.
#include <memory>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

#define VEXA_CLIPPER_COLUMNS(X) X(drive) X(level)

// Type 2: x = s × (drive / 25.5 + 1), clipped to ±level / 255.
class Clipper : public Device {
public:
    enum Column { VEXA_CLIPPER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_CLIPPER_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Clipper(const DeviceInit& init) : Device(init, columnCount) {}
    int render(float* buffer, int frames, float scale) override;
};

#define VEXA_COMPRESSOR_COLUMNS(X) X(threshold) X(ratio) X(gain)

// Type 6: magnitudes above T = threshold / 255 are reduced by the ratio byte, then the
// make-up gain G = gain / 255 × 20 applies to every sample; the sign is kept.
// Ratio 0 has no meaning as a divisor and is treated as ratio 1 (gain only).
class Compressor : public Device {
public:
    enum Column { VEXA_COMPRESSOR_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_COMPRESSOR_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Compressor(const DeviceInit& init) : Device(init, columnCount) {}
    int render(float* buffer, int frames, float scale) override;
};

#define VEXA_WAVEFOLDER_COLUMNS(X) X(drive) X(threshold) X(fold)

// Type 15: after the drive (drive / 2.55 + 1), a sample beyond ±T = threshold / 255 folds back
// by |F × fmod(F × (|x| − T), 2T) − T| with F = fold / 255.
// Threshold 0 would take a remainder modulo 0: every non-zero sample then folds to 0, the
// limit of the fold as T shrinks (its output never exceeds max(2F, 1) × T).
class Wavefolder : public Device {
public:
    enum Column { VEXA_WAVEFOLDER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_WAVEFOLDER_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Wavefolder(const DeviceInit& init) : Device(init, columnCount) {}
    int render(float* buffer, int frames, float scale) override;
};

std::unique_ptr<Device> makeClipper(const DeviceInit& init);
std::unique_ptr<Device> makeCompressor(const DeviceInit& init);
std::unique_ptr<Device> makeWavefolder(const DeviceInit& init);

}  // namespace vexa::synth
