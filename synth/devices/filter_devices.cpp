#include "synth/devices/filter_devices.h"

namespace vexa::synth {

// ---- type 4 ----

ResonantFilter::ResonantFilter(const DeviceInit& init) : Device(init, columnCount) {}

void ResonantFilter::tick() {
    const std::uint8_t* row = readRow();
    if (!row || (row[ResonantFilter::cutoff] == 0xFF && row[ResonantFilter::resonance] == 0xFF)) return;
    // The states are kept, so a change does not click.
    filters_[0].setup(params_[ResonantFilter::cutoff] * 172.94118f, params_[ResonantFilter::resonance] / 255.0f);
    filters_[1].f = filters_[0].f;
    filters_[1].q = filters_[0].q;
}

int ResonantFilter::render(float* buffer, int frames, float) {
    const int mode = params_[ResonantFilter::mode];
    for (int n = 0; n < frames; ++n) {
        buffer[2 * n] = filters_[0].process(buffer[2 * n], mode);
        buffer[2 * n + 1] = filters_[1].process(buffer[2 * n + 1], mode);
    }
    return 1;
}

// ---- type 9 ----

namespace {

struct BandLayout {
    int amount, frequency, resonance;
    int boostMode, cutMode;  // filter output added when boosting, faded towards when cutting
};

using enum Equalizer::Column;
constexpr BandLayout kBands[3] = {
    {lowAmount, lowFrequency, lowResonance, 1, 2},     // low shelf: boosts lows, cuts to the high-pass
    {midAmount, midFrequency, midResonance, 3, 4},     // mid: boosts the band, cuts to the notch
    {highAmount, highFrequency, highResonance, 2, 1},  // high shelf: boosts highs, cuts to the low-pass
};

}  // namespace

Equalizer::Equalizer(const DeviceInit& init) : Device(init, columnCount) {}

void Equalizer::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    for (int b = 0; b < 3; ++b) {
        const BandLayout& l = kBands[b];
        if (row[l.frequency] == 0xFF && row[l.resonance] == 0xFF) continue;
        const float cutoff = b == 0 ? params_[l.frequency] * 2.0f : params_[l.frequency] / 255.0f * 44100.0f;
        bands_[b].setup(cutoff, params_[l.resonance] / 255.0f);
    }
}

// One process call per band and sample. The mix is formed in double precision and rounded
// once; at 128, h + (x - h) x 1 is x itself, which is returned as it is (the rounding of
// x - h would otherwise lose an input far smaller than the filter's state).
float Equalizer::band(int index, float x) {
    const BandLayout& l = kBands[index];
    const int a = params_[l.amount];
    if (a > 128) {
        const float boost = (a - 128) / 127.0f * 20.0f;
        return static_cast<float>(x + static_cast<double>(bands_[index].process(x, l.boostMode)) * boost);
    }
    const double h = bands_[index].process(x, l.cutMode);
    if (a == 128) return x;
    return static_cast<float>(h + (x - h) * static_cast<double>(a / 128.0f));
}

int Equalizer::render(float* buffer, int frames, float) {
    for (int i = 0; i < 2 * frames; ++i) {
        float y = band(0, buffer[i]);
        y = band(1, y);
        buffer[i] = band(2, y);
    }
    return 1;
}

std::unique_ptr<Device> makeResonantFilter(const DeviceInit& init) { return std::make_unique<ResonantFilter>(init); }
std::unique_ptr<Device> makeEqualizer(const DeviceInit& init) { return std::make_unique<Equalizer>(init); }

}  // namespace vexa::synth
