#include "synth/source/parameter_catalog.h"

#include <array>
#include <charconv>
#include <string>

#include "synth/device_types.h"

namespace vexa::synth::source {

namespace {

using Names = std::span<const std::string_view>;

constexpr std::string_view kControl[] = {"volume", "rowsPerBeat", "tempo"};
constexpr std::string_view kPercussion[] = {"aEnd", "aBase", "aSweepTime", "aSweepShape", "aDecayTime", "aDecayShape",
                                            "bFrequency", "bMix", "bSweepTime", "bSweepShape", "bDecayTime",
                                            "bDecayShape", "cDecayTime", "cDecayShape", "aHit", "bHit", "cHit"};
constexpr std::string_view kClipper[] = {"drive", "level"};
constexpr std::string_view kMono[] = {"wave1",     "wave2",     "level1",     "level2",       "detune",
                                      "filterMode", "cutoff", "resonance", "envelopeTime", "envelopeDepth"};
constexpr std::string_view kFilter[] = {"mode", "cutoff", "resonance"};
constexpr std::string_view kEcho[] = {"leftDry",  "rightDry", "leftWet",      "rightWet",     "leftTime",
                                      "rightTime", "spare6",  "spare7", "leftFeedback", "rightFeedback"};
constexpr std::string_view kCompressor[] = {"threshold", "ratio", "gain"};
constexpr std::string_view kPoly[] = {"pitch",   "wave1",     "wave2",        "level1",        "level2",  "detune",
                                      "attack",  "decay",     "sustainLevel", "sustainTime",   "release", "filterMode",
                                      "cutoff",  "resonance", "envelopeTime", "envelopeShape", "envelopeDepth"};
constexpr std::string_view kModDelay[] = {"rate", "depth", "mode"};
constexpr std::string_view kEqualizer[] = {"lowAmount",    "midAmount",     "highAmount",
                                           "lowFrequency", "lowResonance",  "midFrequency",
                                           "midResonance", "highFrequency", "highResonance"};
constexpr std::string_view kFolder[] = {"drive", "threshold", "fold"};
constexpr std::string_view kCombReverb[] = {"dry", "wet", "room", "damping", "spare"};
constexpr std::string_view kSaw[] = {"tune",       "detune",   "attack",    "decay",     "sustain",
                                     "hold",       "release",  "filterType", "cutoff",   "resonance",
                                     "sweepTime", "sweepShape", "sweepAmount"};
constexpr std::string_view kStutter[] = {"trigger",  "gatePeriod", "loopLength", "loopStyle",
                                         "crushBits", "holdPeriod", "slowRate",  "segmentLength"};
constexpr std::string_view kUnison[] = {
    "unison",        "wave1",         "level1",      "transpose1",    "wave2",         "level2",
    "transpose2",    "wave3",         "level3",      "transpose3",    "detune",        "filterType",
    "cutoff",        "resonance",     "attack",      "decay",         "sustain",       "hold",
    "release",       "filterAttack",  "filterDecay", "filterSustain", "filterHold",    "filterRelease",
    "filterEnvAmount", "lfoRate",     "lfoAmount",   "glide",         "spread"};
constexpr std::string_view kGranular[] = {"density",     "position",   "positionSpread", "level",
                                          "levelSpread", "panSpread",  "grainAttack",    "grainDecay",
                                          "grainSustain", "grainHold", "grainRelease",   "attack",
                                          "decay",       "sustain",    "hold",           "release"};
constexpr std::string_view kReverb[] = {"dry", "wet", "room", "damping", "diffusion"};
constexpr std::string_view kBankGranular[] = {"density",     "position",   "positionSpread", "level",
                                              "levelSpread", "panSpread",  "pitchSpread",    "grainAttack",
                                              "grainDecay",  "grainSustain", "grainHold",    "grainRelease",
                                              "attack",      "decay",      "sustain",        "hold",
                                              "release"};
constexpr std::string_view kChorus[] = {"dry", "wet", "delay", "depth", "feedback", "rate", "spread", "taps"};
constexpr std::string_view kCombFilter[] = {"length", "feedback", "damping"};

struct TypeEntry {
    std::string_view keyword;
    Names names;
};

const std::array<TypeEntry, kDeviceTypeCount>& table() {
    static const std::array<TypeEntry, kDeviceTypeCount> entries = {{
        {"control", kControl},
        {"percussion", kPercussion},
        {"clipper", kClipper},
        {"mono", kMono},
        {"filter", kFilter},
        {"echo", kEcho},
        {"compressor", kCompressor},
        {"poly", kPoly},
        {"modDelay", kModDelay},
        {"equalizer", kEqualizer},
        {"", {}}, {"", {}}, {"", {}}, {"", {}}, {"", {}},
        {"wavefolder", kFolder},
        {"combReverb", kCombReverb},
        {"saw", kSaw},
        {"sampleKit", {}},
        {"stutter", kStutter},
        {"unison", kUnison},
        {"granular", kGranular},
        {"reverb", kReverb},
        {"bankGranular", kBankGranular},
        {"chorus", kChorus},
        {"combFilter", kCombFilter},
    }};
    return entries;
}

std::optional<int> parseNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::string_view typeKeyword(int type) {
    if (type < 1 || type >= kDeviceTypeCount) return {};
    return table()[type].keyword;
}

std::optional<int> typeFromKeyword(std::string_view word) {
    for (int t = 1; t < kDeviceTypeCount; ++t)
        if (!table()[t].keyword.empty() && table()[t].keyword == word) return t;
    if (word.substr(0, 4) == "type") word.remove_prefix(4);
    return parseNumber(word);
}

std::span<const std::string_view> parameterNames(int type) {
    if (type < 0 || type >= kDeviceTypeCount) return {};
    return table()[type].names;
}

std::optional<int> parameterColumn(int type, std::string_view name) {
    const Names names = parameterNames(type);
    for (std::size_t j = 0; j < names.size(); ++j)
        if (names[j] == name) return static_cast<int>(j);
    return std::nullopt;
}

}  // namespace vexa::synth::source
