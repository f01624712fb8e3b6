// The unison synthesizer at the settings the soundtrack uses: a song of five synths, each with
// 4 to 8 unison copies and 2 to 4 voices sounding, and one synth alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_util.h"
#include "synth/devices/unison_synth.h"
#include "synth/song_builder.h"

namespace vexa::synth::bench {
namespace {

using Row = std::vector<std::uint8_t>;

struct Patch {
    std::uint8_t unison, wave1, wave2, wave3, filterType, cutoff, resonance, glide;
};

// Patches in the style of the soundtrack: pads and leads with mixed shapes, low-pass and
// band-pass filters, a slow LFO and envelopes that overlap the next note.
constexpr Patch kPatches[5] = {
    {8, 2, 2, 1, 1, 110, 60, 0},  // saw pad
    {6, 2, 3, 0, 1, 140, 90, 0},  // saw + square lead
    {4, 1, 5, 2, 4, 120, 40, 0},  // sine + triangle bell
    {7, 3, 2, 2, 2, 60, 30, 0},   // square + saw, high-passed
    {5, 2, 1, 5, 1, 90, 120, 3},  // gliding bass
};

Row patchRow(const Patch& p, int columns) {
    Row r(UnisonSynth::columnCount, 0);
    r[UnisonSynth::unison] = p.unison;
    r[UnisonSynth::wave1] = p.wave1;
    r[UnisonSynth::wave2] = p.wave2;
    r[UnisonSynth::wave3] = p.wave3;
    r[UnisonSynth::level1] = 200;
    r[UnisonSynth::level2] = 150;
    r[UnisonSynth::level3] = 100;
    r[UnisonSynth::transpose1] = 128;
    r[UnisonSynth::transpose2] = 140;
    r[UnisonSynth::transpose3] = 116;
    r[UnisonSynth::detune] = 120;
    r[UnisonSynth::filterType] = p.filterType;
    r[UnisonSynth::cutoff] = p.cutoff;
    r[UnisonSynth::resonance] = p.resonance;
    r[UnisonSynth::attack] = 5;
    r[UnisonSynth::decay] = 30;
    r[UnisonSynth::sustain] = 160;
    r[UnisonSynth::hold] = 20;
    r[UnisonSynth::release] = 60;
    r[UnisonSynth::filterAttack] = 10;
    r[UnisonSynth::filterDecay] = 60;
    r[UnisonSynth::filterSustain] = 100;
    r[UnisonSynth::filterHold] = 20;
    r[UnisonSynth::filterRelease] = 40;
    r[UnisonSynth::filterEnvAmount] = 170;
    r[UnisonSynth::lfoRate] = 30;
    r[UnisonSynth::lfoAmount] = 140;
    r[UnisonSynth::glide] = p.glide;
    r[UnisonSynth::spread] = 60;
    r.resize(UnisonSynth::columnCount + columns, 0);
    return r;
}

// `rows` rows; every column plays a new note every 8 rows (offset per column), so with the
// release overlapping the next note each column keeps one or two voices sounding (about
// three per synth).
DeviceRecipe unisonDevice(const Patch& p, int columns, int rows, int seed) {
    static const std::uint8_t kNotes[] = {0x31, 0x35, 0x38, 0x3A, 0x41, 0x43, 0x45, 0x48};
    std::vector<Row> table;
    table.push_back(patchRow(p, columns));
    for (int i = 1; i < rows; ++i) table.push_back(Row(UnisonSynth::columnCount + columns, 0xFF));
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c) {
            std::uint8_t& b = table[i][UnisonSynth::columnCount + c];
            b = (i + 3 * c) % 8 == 0 ? kNotes[(i / 8 + c * 3 + seed) % 8] : 0;
        }
    DeviceRecipe d;
    d.type = 20;
    d.voiceColumns = static_cast<std::uint8_t>(columns);
    d.rows = std::move(table);
    d.rangeStart = 0;
    d.rangeEnd = 65535;
    return d;
}

DeviceRecipe effect(std::uint8_t type, Row params) {
    DeviceRecipe d;
    d.type = type;
    d.rows = {std::move(params)};
    return d;
}

std::vector<std::uint8_t> fiveSynthSong() {
    SongBuilder b;
    b.tempo(103, 4).length(2000);
    const int columns[5] = {2, 2, 2, 2, 2};
    for (int k = 0; k < 5; ++k) b.connect(b.add(unisonDevice(kPatches[k], columns[k], 2000, k)), 0, 120);
    return b.build();
}

void BM_FiveUnisonSynthSong(benchmark::State& state) { renderRealTime(state, fiveSynthSong()); }
BENCHMARK(BM_FiveUnisonSynthSong)->Unit(benchmark::kMillisecond);

// The same synths through the effect chain of the soundtrack's kind: three into a chorus and
// a reverb, one through a high-pass filter and an echo, one into a second echo and reverb.
void BM_FiveUnisonSynthsWithEffects(benchmark::State& state) {
    SongBuilder b;
    b.tempo(103, 4).length(2000);
    int synth[5];
    for (int k = 0; k < 5; ++k) synth[k] = b.add(unisonDevice(kPatches[k], 2, 2000, k));
    const int chorus = b.add(effect(24, {128, 180, 60, 40, 60, 50, 100, 5}));
    const int reverb1 = b.add(effect(22, {120, 160, 220, 80, 150}));
    const int filter = b.add(effect(4, {2, 20, 60}));
    const int echo1 = b.add(effect(5, {200, 200, 120, 120, 90, 120, 0, 0, 110, 110}));
    const int echo2 = b.add(effect(5, {200, 200, 100, 100, 60, 80, 0, 0, 90, 90}));
    const int reverb2 = b.add(effect(22, {150, 120, 200, 100, 140}));
    for (int k = 0; k < 3; ++k) b.connect(synth[k], chorus, 100);
    b.connect(chorus, reverb1).connect(reverb1, 0, 200);
    b.connect(synth[3], filter).connect(filter, echo1).connect(echo1, 0, 150);
    b.connect(synth[4], echo2).connect(echo2, reverb2).connect(reverb2, 0, 200);
    renderRealTime(state, b.build());
}
BENCHMARK(BM_FiveUnisonSynthsWithEffects)->Unit(benchmark::kMillisecond);

void BM_OneUnisonSynth(benchmark::State& state) {
    SongBuilder b;
    b.tempo(103, 4).length(2000);
    b.connect(b.add(unisonDevice(kPatches[0], 2, 2000, 0)), 0);
    renderRealTime(state, b.build());
}
BENCHMARK(BM_OneUnisonSynth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::synth::bench
