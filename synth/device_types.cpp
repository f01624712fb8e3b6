/*
 * Answers questions about a device type number from one constant table. An index built at compile
 * time maps each possible byte value to a table position, so findDeviceType needs a range check
 * and array reads instead of a search. The other queries that take a type number go through it and
 * turn its null into their own neutral answer.
 */
#include "synth/device_types.h"

#include <array>
#include <iterator>

#include "synth/devices/chorus.h"
#include "synth/devices/comb_filter.h"
#include "synth/devices/comb_reverb.h"
#include "synth/devices/delay_effects.h"
#include "synth/devices/distortion.h"
#include "synth/devices/filter_devices.h"
#include "synth/devices/granular_sampler.h"
#include "synth/devices/mono_synth.h"
#include "synth/devices/percussion_synth.h"
#include "synth/devices/poly_synth.h"
#include "synth/devices/reverb.h"
#include "synth/devices/sample_kit.h"
#include "synth/devices/saw_synth.h"
#include "synth/devices/stutter.h"
#include "synth/devices/unison_synth.h"

namespace vexa::synth {

namespace {

using enum RenderRule;

// number, name, rule, parameters, fixed note columns, bytes per voice column, factory.
// The sample kit has no parameters: every voice column is a 5-byte cell.
constexpr DeviceType kTypes[] = {
    {1, "percussion", instrument, PercussionSynth::columnNames, 0, 0, makePercussionSynth},
    {2, "clipper", onInput, Clipper::columnNames, 0, 0, makeClipper},
    {3, "mono", instrument, MonoSynth::columnNames, 1, 0, makeMonoSynth},
    {4, "filter", onInput, ResonantFilter::columnNames, 0, 0, makeResonantFilter},
    {5, "echo", alwaysRenders, Echo::columnNames, 0, 0, makeEcho},
    {6, "compressor", onInput, Compressor::columnNames, 0, 0, makeCompressor},
    {7, "poly", instrument, PolySynth::columnNames, 0, 1, makePolySynth},
    {8, "modDelay", onInput, ModulatedDelay::columnNames, 0, 0, makeModulatedDelay},
    {9, "equalizer", onInput, Equalizer::columnNames, 0, 0, makeEqualizer},
    {15, "wavefolder", onInput, Wavefolder::columnNames, 0, 0, makeWavefolder},
    {16, "combReverb", alwaysRenders, CombReverb::columnNames, 0, 0, makeCombReverb},
    {17, "saw", instrument, SawSynth::columnNames, 0, 1, makeSawSynth},
    {18, "sampleKit", instrument, {}, 0, SampleKit::columnBytes, makeSampleKit},
    {19, "stutter", onInput, Stutter::columnNames, 0, 0, makeStutter},
    {20, "unison", instrument, UnisonSynth::columnNames, 0, 1, makeUnisonSynth},
    {21, "granular", instrument, SongGranularSampler::columnNames, 0, 1, makeGranularSampler},
    {22, "reverb", alwaysRenders, Reverb::columnNames, 0, 0, makeReverb},
    {23, "bankGranular", instrument, BankGranularSampler::columnNames, 0, 1, makeBankGranularSampler},
    {24, "chorus", onInput, Chorus::columnNames, 0, 0, makeChorus},
    {25, "combFilter", onInput, CombFilter::columnNames, 0, 0, makeCombFilter},
};

// Position in kTypes of each type number a song can hold (a byte), -1 for the numbers without
// a device.
constexpr int kTypeNumbers = 256;
constexpr std::array<int, kTypeNumbers> kPositions = [] {
    std::array<int, kTypeNumbers> positions{};
    // Zero can't mark an unused number, because position 0 is a real entry, the percussion synth.
    positions.fill(-1);
    // Numbers 1 to 9 fill positions 0 to 8, so type 15 lands at position 9 and type 25 at 19. A
    // table number outside the array would stop compilation, since this runs as a constant
    // expression; of two entries with the same number, the later would win.
    for (std::size_t i = 0; i < std::size(kTypes); ++i) positions[kTypes[i].number] = static_cast<int>(i);
    return positions;
}();

}  // namespace

// The span views a table with static storage, so it stays valid for the whole program.
std::span<const DeviceType> deviceTypes() { return kTypes; }

const DeviceType* findDeviceType(int type) {
    // The range tests must come first, as they guard the array read that follows.
    if (type < 0 || type >= kTypeNumbers || kPositions[type] < 0) return nullptr;
    return &kTypes[kPositions[type]];
}

bool createsDevice(int type) { return findDeviceType(type) != nullptr; }

RenderRule renderRule(int type) {
    const DeviceType* t = findDeviceType(type);
    return t ? t->rule : RenderRule::none;
}

bool usesVoiceColumns(int type) {
    const DeviceType* t = findDeviceType(type);
    return t && t->usesVoiceColumns();
}

int recordSize(int type, int voiceColumns) {
    const DeviceType* t = findDeviceType(type);
    // With voiceColumns 4, a poly record is its parameter count plus 4 bytes, while a mono record
    // is its parameter count plus 1 whatever is passed.
    return t ? t->recordSize(voiceColumns) : 0;
}

int parameterColumns(int type) {
    const DeviceType* t = findDeviceType(type);
    // The sample kit also answers 0, its parameter list being empty, so 0 here doesn't mean that
    // the type has no device.
    return t ? t->parameterCount() : 0;
}

}  // namespace vexa::synth
