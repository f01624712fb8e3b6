/*
 * Holds the constant table that ties each type number to its column names, record layout, render
 * rule and factory. A second table, worked out from the first at compile time, turns a type number
 * into a place in it. Lookups go through findDeviceType, and the shorthands below it turn its null
 * into a neutral answer. The name lists also set the layout: their lengths enter the record size
 * with which Device splits a song's column data, so adding or dropping a name changes how rows are
 * read. Nothing here changes at run time.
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

// Parameter names, each list checked against the column enum of its device.
constexpr std::string_view kPercussion[] = {"aEnd", "aBase", "aSweepTime", "aSweepShape", "aDecayTime", "aDecayShape",
                                            "bFrequency", "bMix", "bSweepTime", "bSweepShape", "bDecayTime",
                                            "bDecayShape", "cDecayTime", "cDecayShape", "aHit", "bHit", "cHit"};
// The check compares counts only. Two names swapped within a list still compile, so the order must
// be kept in step with the device's enum by hand.
static_assert(std::size(kPercussion) == PercussionSynth::columnCount);
constexpr std::string_view kClipper[] = {"drive", "level"};
static_assert(std::size(kClipper) == Clipper::columnCount);
// Ten parameters and one fixed note column make a record of 11 bytes, whatever voice-column count
// is passed in.
constexpr std::string_view kMono[] = {"wave1",     "wave2",     "level1",     "level2",       "detune",
                                      "filterMode", "cutoff", "resonance", "envelopeTime", "envelopeDepth"};
static_assert(std::size(kMono) == MonoSynth::columnCount);
constexpr std::string_view kFilter[] = {"mode", "cutoff", "resonance"};
static_assert(std::size(kFilter) == kFilterParamCount);
// The two spare names hold columns 6 and 7, so that leftFeedback stays column 8 and rightFeedback
// column 9. Without them the feedback names would move down and the record would shrink by two
// bytes.
constexpr std::string_view kEcho[] = {"leftDry",  "rightDry", "leftWet",      "rightWet",     "leftTime",
                                      "rightTime", "spare6",  "spare7", "leftFeedback", "rightFeedback"};
static_assert(std::size(kEcho) == kEchoParamCount);
constexpr std::string_view kCompressor[] = {"threshold", "ratio", "gain"};
static_assert(std::size(kCompressor) == Compressor::columnCount);
constexpr std::string_view kPoly[] = {"pitch",   "wave1",     "wave2",        "level1",        "level2",  "detune",
                                      "attack",  "decay",     "sustainLevel", "sustainTime",   "release", "filterMode",
                                      "cutoff",  "resonance", "envelopeTime", "envelopeShape", "envelopeDepth"};
static_assert(std::size(kPoly) == PolySynth::columnCount);
constexpr std::string_view kModDelay[] = {"rate", "depth", "mode"};
static_assert(std::size(kModDelay) == kModParamCount);
constexpr std::string_view kEqualizer[] = {"lowAmount",    "midAmount",     "highAmount",
                                           "lowFrequency", "lowResonance",  "midFrequency",
                                           "midResonance", "highFrequency", "highResonance"};
static_assert(std::size(kEqualizer) == kEqParamCount);
constexpr std::string_view kFolder[] = {"drive", "threshold", "fold"};
static_assert(std::size(kFolder) == Wavefolder::columnCount);
constexpr std::string_view kCombReverb[] = {"dry", "wet", "room", "damping", "spare"};
static_assert(std::size(kCombReverb) == CombReverb::columnCount);
constexpr std::string_view kSaw[] = {"tune",       "detune",   "attack",    "decay",     "sustain",
                                     "hold",       "release",  "filterType", "cutoff",   "resonance",
                                     "sweepTime", "sweepShape", "sweepAmount"};
static_assert(std::size(kSaw) == SawSynth::columnCount);
constexpr std::string_view kStutter[] = {"trigger",  "gatePeriod", "loopLength", "loopStyle",
                                         "crushBits", "holdPeriod", "slowRate",  "segmentLength"};
static_assert(std::size(kStutter) == Stutter::columnCount);
// With 29 names this is the longest list. Device keeps at most kMaxParameters (32) values, so a
// list grown past that would have columns that readRow never stores.
constexpr std::string_view kUnison[] = {
    "unison",        "wave1",         "level1",      "transpose1",    "wave2",         "level2",
    "transpose2",    "wave3",         "level3",      "transpose3",    "detune",        "filterType",
    "cutoff",        "resonance",     "attack",      "decay",         "sustain",       "hold",
    "release",       "filterAttack",  "filterDecay", "filterSustain", "filterHold",    "filterRelease",
    "filterEnvAmount", "lfoRate",     "lfoAmount",   "glide",         "spread"};
static_assert(std::size(kUnison) == kUnisonParamCount);
constexpr std::string_view kGranular[] = {"density",     "position",   "positionSpread", "level",
                                          "levelSpread", "panSpread",  "grainAttack",    "grainDecay",
                                          "grainSustain", "grainHold", "grainRelease",   "attack",
                                          "decay",       "sustain",    "hold",           "release"};
// From grainAttack on, each column is one lower than in type 23: grainAttack is column 6 here and
// column 7 there. Code that handles both types cannot use one column number for the two.
static_assert(std::size(kGranular) == GranularSampler::paramCount - 1);  // no pitchSpread
constexpr std::string_view kReverb[] = {"dry", "wet", "room", "damping", "diffusion"};
static_assert(std::size(kReverb) == kReverbParamCount);
constexpr std::string_view kBankGranular[] = {"density",     "position",   "positionSpread", "level",
                                              "levelSpread", "panSpread",  "pitchSpread",    "grainAttack",
                                              "grainDecay",  "grainSustain", "grainHold",    "grainRelease",
                                              "attack",      "decay",      "sustain",        "hold",
                                              "release"};
static_assert(std::size(kBankGranular) == GranularSampler::paramCount);
constexpr std::string_view kChorus[] = {"dry", "wet", "delay", "depth", "feedback", "rate", "spread", "taps"};
static_assert(std::size(kChorus) == kChorusParamCount);
constexpr std::string_view kCombFilter[] = {"length", "feedback", "damping"};
static_assert(std::size(kCombFilter) == CombFilter::columnCount);

using enum RenderRule;

// number, name, rule, parameters, fixed note columns, bytes per voice column, factory.
// The sample kit has no parameters: every voice column is a 5-byte cell.
constexpr std::array<DeviceType, 20> kTypes = {{
    {1, "percussion", instrument, kPercussion, 0, 0, makePercussionSynth},
    {2, "clipper", onInput, kClipper, 0, 0, makeClipper},
    {3, "mono", instrument, kMono, 1, 0, makeMonoSynth},
    {4, "filter", onInput, kFilter, 0, 0, makeResonantFilter},
    {5, "echo", alwaysRenders, kEcho, 0, 0, makeEcho},
    {6, "compressor", onInput, kCompressor, 0, 0, makeCompressor},
    {7, "poly", instrument, kPoly, 0, 1, makePolySynth},
    {8, "modDelay", onInput, kModDelay, 0, 0, makeModulatedDelay},
    {9, "equalizer", onInput, kEqualizer, 0, 0, makeEqualizer},
    {15, "wavefolder", onInput, kFolder, 0, 0, makeWavefolder},
    {16, "combReverb", alwaysRenders, kCombReverb, 0, 0, makeCombReverb},
    {17, "saw", instrument, kSaw, 0, 1, makeSawSynth},
    {18, "sampleKit", instrument, {}, 0, SampleKit::columnBytes, makeSampleKit},
    {19, "stutter", onInput, kStutter, 0, 0, makeStutter},
    {20, "unison", instrument, kUnison, 0, 1, makeUnisonSynth},
    {21, "granular", instrument, kGranular, 0, 1, makeGranularSampler},
    {22, "reverb", alwaysRenders, kReverb, 0, 0, makeReverb},
    {23, "bankGranular", instrument, kBankGranular, 0, 1, makeBankGranularSampler},
    {24, "chorus", onInput, kChorus, 0, 0, makeChorus},
    {25, "combFilter", onInput, kCombFilter, 0, 0, makeCombFilter},
}};

// Position in kTypes of each type number, -1 for the numbers without a device.
constexpr std::array<int, kDeviceTypeCount> kPositions = [] {
    // Runs during compilation, so a number in kTypes outside 0..25 stops the build instead of
    // writing past the array. A higher type number therefore needs kDeviceTypeCount raised first.
    std::array<int, kDeviceTypeCount> positions{};
    // Zero cannot mark an absent type, because 0 is the position of the first entry, type 1.
    positions.fill(-1);
    // Numbers and positions part after type 9: type 9 is at position 8, type 15 at 9 and type 25
    // at 19. If two entries had the same number, the later one would win. The size of kTypes must
    // equal its entry count, since a spare default entry has number 0 and would give type 0 a
    // descriptor with a null factory.
    for (std::size_t i = 0; i < kTypes.size(); ++i) positions[kTypes[i].number] = static_cast<int>(i);
    return positions;
}();

}  // namespace

// The span views the constant table itself, so it and pointers to its entries stay valid for the
// whole run and nobody frees them.
std::span<const DeviceType> deviceTypes() { return kTypes; }

const DeviceType* findDeviceType(int type) {
    // The range tests must come before the table read, which they guard. Type 26 or -1 stops at
    // them, while type 12 passes them and is turned away by its -1 position.
    if (type < 0 || type >= kDeviceTypeCount || kPositions[type] < 0) return nullptr;
    return &kTypes[kPositions[type]];
}

bool createsDevice(int type) { return findDeviceType(type) != nullptr; }

// A caller can pass an unchecked type number from a song: type 12 or 99 gives none.
RenderRule renderRule(int type) {
    const DeviceType* t = findDeviceType(type);
    return t ? t->rule : RenderRule::none;
}

bool usesVoiceColumns(int type) {
    const DeviceType* t = findDeviceType(type);
    return t && t->usesVoiceColumns();
}

// For type 7 with 4 voice columns this is 17 parameters + 4 x 1 = 21 bytes. Type 18 with 3 gives 0
// + 3 x 5 = 15. The count is not checked against 0..10 here, so the caller must do that.
int recordSize(int type, int voiceColumns) {
    const DeviceType* t = findDeviceType(type);
    return t ? t->recordSize(voiceColumns) : 0;
}

// Zero has two meanings: no device, or a device without parameters such as type 18. createsDevice
// tells them apart.
int parameterColumns(int type) {
    const DeviceType* t = findDeviceType(type);
    return t ? t->parameterCount() : 0;
}

}  // namespace vexa::synth
