#include "synth/device_types.h"

namespace vexa::synth {

namespace {

struct TypeInfo {
    int base;
    int per;
    std::string_view name;
};

// base and per of the record size, indexed by type. Types 10..14 carry no block.
constexpr TypeInfo kTypes[kDeviceTypeCount] = {
    {5, 0, "control track"},  {14, 3, "percussion synth"}, {2, 0, "clipper"},
    {10, 1, "mono synth"},     {3, 0, "filter"},            {10, 0, "echo"},
    {3, 0, "compressor"},      {17, 1, "poly synth"},       {3, 0, "modulated delay"},
    {9, 0, "equalizer"},       {0, 0, "none"},              {0, 0, "none"},
    {0, 0, "none"},            {0, 0, "none"},              {0, 0, "none"},
    {3, 0, "wavefolder"},      {5, 0, "comb reverb"},       {13, 1, "saw synth"},
    {0, 5, "sample kit"},      {8, 0, "stutter"},           {29, 1, "unison synth"},
    {16, 1, "granular sampler"}, {5, 0, "reverb"},          {17, 1, "bank granular sampler"},
    {8, 0, "chorus"},          {3, 0, "comb filter"},
};

bool inTable(int type) { return type >= 0 && type < kDeviceTypeCount; }

}  // namespace

bool createsDevice(int type) { return (type >= 1 && type <= 9) || (type >= 15 && type <= 25); }

RenderRule renderRule(int type) {
    if (!createsDevice(type)) return RenderRule::none;
    switch (type) {
        case 1: case 3: case 7: case 17: case 18: case 20: case 21: case 23: return RenderRule::instrument;
        case 5: case 16: case 22: return RenderRule::alwaysRenders;
        default: return RenderRule::onInput;
    }
}

bool usesVoiceColumns(int type) {
    switch (type) {
        case 7: case 17: case 18: case 20: case 21: case 23: return true;
        default: return false;
    }
}

int recordSize(int type, int voiceColumns) {
    if (!createsDevice(type)) return 0;
    const TypeInfo& info = kTypes[type];
    switch (type) {
        case 1: case 2: case 3: case 4: case 5: case 8: case 9: return info.base + info.per;
        default: return info.base + info.per * voiceColumns;
    }
}

int parameterColumns(int type) {
    if (!createsDevice(type)) return 0;
    switch (type) {
        case 1: return 17;  // the three hit columns count as parameters
        case 3: return 10;  // then one note column
        default: return kTypes[type].base;
    }
}

std::string_view deviceName(int type) { return inTable(type) ? kTypes[type].name : "none"; }

}  // namespace vexa::synth
