#pragma once
// The ports of the plugin of one device type, shared by the plugin and its TTL description.
// Instruments: an atom input (MIDI and the host's time position), stereo out. Effects: the
// same atom input (for the time position), stereo in and out. Then the row timing controls,
// the mode, the reported latency and one control per parameter column.
#include <string>
#include <string_view>

#include "synth/device_types.h"

namespace vexa::lv2 {

inline constexpr std::string_view kUriBase = "urn:vexa:lv2:";
// The state property holding the device's song source block.
inline constexpr std::string_view kBlockUri = "urn:vexa:lv2:block";

struct PortLayout {
    bool instrument = false;
    int events = 0;
    int audioIn = -1;  // left; right follows (effects only)
    int audioOut = 0;  // left; right follows
    int tempo = 0;
    int rowsPerBeat = 0;
    int lowLatency = 0;
    int latency = 0;
    int firstParameter = 0;
    int count = 0;
};

PortLayout portLayout(const synth::DeviceType& type);
std::string pluginUri(const synth::DeviceType& type);
// "filterEnvAmount" -> "Filter env amount"
std::string labelOf(std::string_view camelCase);
// The number of note columns a plugin instance has (types with voice columns: the most a
// device has; the others their fixed count).
int pluginVoiceColumns(const synth::DeviceType& type);

}  // namespace vexa::lv2
