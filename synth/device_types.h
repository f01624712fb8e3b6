#pragma once
// What the song format knows about each device type number: record sizes, names, and
// which renderer rule decides when a device of the type renders.
#include <string_view>

namespace vexa::synth {

constexpr int kDeviceTypeCount = 26;  // type numbers 0..25

enum class RenderRule {
    none,          // creates no device (types 0, 10..14, above 25)
    instrument,    // renders inside its row range or when it has input
    alwaysRenders, // renders in every block (its tail continues)
    onInput,       // renders only in blocks where something is routed into it
};

// True for 1..9 and 15..25.
bool createsDevice(int type);
RenderRule renderRule(int type);
// Whether the constructor takes the voice-column count D (and D must be 0..10).
bool usesVoiceColumns(int type);
// Record size R for D note columns (types 1, 2, 3, 4, 5, 8, 9 ignore D). 0 for types without a block.
int recordSize(int type, int voiceColumns);
// Number of leading parameter columns of a record (the rest are note columns).
int parameterColumns(int type);
// Short human-readable device name ("unison synth", "reverb", ...); "none" for types without a device.
std::string_view deviceName(int type);

}  // namespace vexa::synth
