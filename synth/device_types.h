#pragma once
// Everything the song format and the tools know about each device type, in one descriptor
// per type: its number, its name, how its records are laid out, which renderer rule decides
// when it renders, the names of its parameter columns and how to make the device. Each device
// lists its parameter columns in its own header (synth/device_columns.h); this table points at
// those lists, one entry per type in device_types.cpp.
#include <memory>
#include <span>
#include <string_view>

namespace vexa::synth {

class Device;
struct DeviceInit;

enum class RenderRule {
    none,           // creates no device (type 0, and the numbers without a descriptor)
    instrument,     // renders inside its row range or when it has input
    alwaysRenders,  // renders in every block (its tail continues)
    onInput,        // renders only in blocks where something is routed into it
};

struct DeviceType {
    int number = 0;
    // The type's one name: the song source keyword, and what the tools and the docs print.
    std::string_view name;
    RenderRule rule = RenderRule::none;
    // The leading columns of a record, in column order (lower camelCase).
    std::span<const std::string_view> parameters;
    // Note columns of a type that ignores the voice-column count D (the mono synth has one).
    int fixedNoteColumns = 0;
    // Bytes per voice column for the types whose records grow with D; 0 = the type ignores D.
    int voiceColumnWidth = 0;
    std::unique_ptr<Device> (*make)(const DeviceInit&) = nullptr;

    bool usesVoiceColumns() const { return voiceColumnWidth > 0; }
    int parameterCount() const { return static_cast<int>(parameters.size()); }
    // Record size R for D voice columns.
    int recordSize(int voiceColumns) const {
        return parameterCount() + fixedNoteColumns + voiceColumnWidth * (usesVoiceColumns() ? voiceColumns : 0);
    }
};

// The descriptors of the types that create a device, in type order.
std::span<const DeviceType> deviceTypes();
// The descriptor of a type number; null for the numbers that create no device (0, and those
// without a descriptor: 10..14 and above 25 today).
const DeviceType* findDeviceType(int type);

// Shorthands over the descriptor; every one answers neutrally (false, none, 0) for a type
// without a device.
bool createsDevice(int type);
RenderRule renderRule(int type);
// Whether the constructor takes the voice-column count D (and D must be 0..10).
bool usesVoiceColumns(int type);
int recordSize(int type, int voiceColumns);
// Number of leading parameter columns of a record (the rest are note columns).
int parameterColumns(int type);

}  // namespace vexa::synth
