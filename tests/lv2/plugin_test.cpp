// Each plugin of the bundle loaded by URI and played as a host plays it, against the song
// renderer's output of the song that holds the same notes and parameter changes.
#include <gtest/gtest.h>

#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "live/device_block.h"
#include "live/live_device.h"
#include "lv2/port_layout.h"
#include "synth/device_types.h"
#include "synth/offline_render.h"
#include "synth/song_renderer.h"
#include "synth/source/song_source.h"
#include "tests/lv2/lv2_host.h"

namespace vexa::lv2::test {
namespace {

// Settings that make each type sound (the sample devices have no samples here and stay silent).
const std::map<std::string, std::string> kSettings = {
    {"percussion", "aEnd=40 aBase=120 aSweepTime=30 aDecayTime=60 bFrequency=90 bMix=128 bDecayTime=40 cDecayTime=20"},
    {"clipper", "drive=200 level=120"},
    {"mono",
     "wave1=2 wave2=1 level1=200 level2=120 detune=10 cutoff=120 resonance=40 envelopeTime=50 envelopeDepth=100"},
    {"filter", "mode=2 cutoff=60 resonance=40"},
    {"echo",
     "leftDry=254 rightDry=254 leftWet=90 rightWet=90 leftTime=57 rightTime=113 leftFeedback=80 rightFeedback=80"},
    {"compressor", "threshold=60 ratio=3 gain=13"},
    {"poly",
     "pitch=128 wave1=2 level1=200 attack=10 decay=40 sustainLevel=150 sustainTime=100 release=60 cutoff=150 resonance=30"},
    {"modDelay", "rate=40 depth=60 mode=1"},
    {"equalizer",
     "lowAmount=160 midAmount=128 highAmount=90 lowFrequency=40 lowResonance=60 midFrequency=100 midResonance=60 highFrequency=200 highResonance=60"},
    {"wavefolder", "drive=180 threshold=100 fold=120"},
    {"combReverb", "dry=254 wet=60 room=150 damping=120"},
    {"saw",
     "tune=128 detune=128 attack=10 decay=50 sustain=180 hold=40 release=60 filterType=1 cutoff=140 resonance=40"},
    {"stutter",
     "trigger=1 gatePeriod=20 loopLength=30 loopStyle=1 crushBits=8 holdPeriod=10 slowRate=2 segmentLength=40"},
    {"unison",
     "unison=5 wave1=2 level1=190 transpose1=140 wave2=3 level2=110 transpose2=140 wave3=1 level3=80 transpose3=152 detune=110 filterType=1 cutoff=78 resonance=25 attack=70 decay=120 sustain=210 hold=50 release=90 filterEnvAmount=136 lfoRate=25 lfoAmount=132 spread=40"},
    {"reverb", "dry=200 wet=50 room=215 damping=120 diffusion=128"},
    {"chorus", "dry=40 wet=40 delay=20 depth=20 feedback=0 rate=50 spread=128 taps=5"},
    {"combFilter", "length=40 feedback=150 damping=60"},
};

constexpr int kTempo = 150, kRowsPerBeat = 4, kRowFrames = 4410, kRows = 14, kBlock = 1000;
constexpr int kFrames = kRows * kRowFrames;
constexpr int kChangeBlockStart = 20000;  // the block whose control value changes (row 4: into row 5)

struct Note {
    int frame, key;
    bool on;
};
// Frames and keys; the comments give the row each takes effect in.
const std::vector<Note> kNotes = {
    {100, 60, true},     // row 1, column 0
    {4410, 64, true},    // row 1 (the event is at the row start), column 1
    {9000, 67, true},    // row 3, column 0: the release of 60 in the same row gives way to it
    {9100, 60, false},   // row 3
    {14000, 72, true},   // row 4, column 2
    {14100, 72, false},  // row 5: a column takes one byte per row
    {31000, 64, false},  // row 8
    {31000, 67, false},  // row 8
};

// The same as a pattern: what a composer would write in the song.
std::string notePattern(const std::string& type) {
    if (type == "percussion") return "  1: aHit=200\n  4: aHit=200\n";  // C keys play the first voice
    if (type == "mono")  // one column: the later notes take it over, releases of taken-over notes do nothing
        return "  1: C-4\n  3: G-4\n  4: C-5\n  5: ===\n";
    if (type == "sampleKit")
        return "  1: C-4/0/200 E-4/0/200\n  3: G-4/0/200\n  4: ... ... C-5/0/200\n  5: ... ... ===\n  8: === ===\n";
    return "  1: C-4 E-4\n  3: G-4\n  4: ... ... C-5\n  5: ... ... ===\n  8: === ===\n";
}

struct Change {
    std::string name;
    int value = 0;
};

// The parameter that changes mid-way: the first one, to a value of its own.
Change changeFor(const synth::DeviceType& t) {
    if (t.parameterCount() == 0) return {};
    return {std::string(t.parameters[0]), t.name == "stutter" ? 0 : 97};
}

std::string deviceSource(const synth::DeviceType& t, const std::string& name) {
    const bool instrument = t.rule == synth::RenderRule::instrument;
    std::string s = "device " + name + " " + std::string(t.name) + "\n";
    if (t.usesVoiceColumns()) s += "  voices 10\n";
    // Sample devices without samples: a kit with none, an empty raw sample, no bank wave.
    if (t.number == 18) s += "  extra 00\n";
    if (t.number == 21) s += "  extra " + std::string(52, '0') + "\n";
    if (t.number == 23) s += "  extra 003cffffffff0000000000000000\n";
    s += "  rows " + std::to_string(kRows) + "\n";
    if (kSettings.count(std::string(t.name))) s += "  set " + kSettings.at(std::string(t.name)) + "\n";
    s += "  pattern p " + std::to_string(kRows) + "\n";
    if (instrument) s += notePattern(std::string(t.name));
    const Change c = changeFor(t);
    if (!c.name.empty()) s += "  5: " + c.name + "=" + std::to_string(c.value) + "\n";
    return s + "  end\n  play p\nend\n";
}

std::string songHeader() {
    return "song\ntempo " + std::to_string(kTempo) + "\nrowsPerBeat " + std::to_string(kRowsPerBeat) + "\nlength " +
           std::to_string(kRows) + "\n";
}

// The source the effects play through: a saw synth with the notes.
std::string sourceDevice() { return deviceSource(*synth::findDeviceType(17), "source"); }

std::vector<float> renderSource(const std::string& text) {
    const auto compiled = synth::source::compileSource(text);
    EXPECT_TRUE(compiled) << (compiled.error ? compiled.error->message : "") << "\n" << text;
    auto song = synth::readSong(compiled.blob);
    EXPECT_TRUE(song) << song.error.describe();
    synth::SongRenderer renderer(std::move(*song.song));
    return synth::renderFrames(renderer, kFrames);
}

// The song the plugin's output is compared with.
std::vector<float> expectedSong(const synth::DeviceType& t) {
    if (t.rule == synth::RenderRule::instrument)
        return renderSource(songHeader() + deviceSource(t, "d") + "route d -> master\n");
    return renderSource(songHeader() + deviceSource(t, "d") + sourceDevice() +
                        "route source -> d\nroute d -> master\norder source d\n");
}

struct Played {
    std::vector<float> left, right;
    float latency = 0.0f;
};

// Plays the notes and the change through the plugin in blocks of kBlock frames. With a host
// tempo, a time position gives it at the start; with `transportStart` as well, the plugin runs
// that many frames first and the transport starts there (the notes and the output follow it).
Played play(Lv2Host& host, const synth::DeviceType& t, const std::vector<float>& input, float hostBpm = 0.0f,
            int transportStart = -1) {
    Lv2Host::Instance instance(host, host.plugin(pluginUri(t)));
    instance.setControl("row_tempo", hostBpm > 0.0f ? 60.0f : kTempo);
    instance.setControl("row_rows_per_beat", kRowsPerBeat);
    std::string error;
    const auto settings = live::readDeviceBlock(deviceSource(t, "d"), error);
    EXPECT_TRUE(settings) << error;
    for (int j = 0; j < t.parameterCount(); ++j)
        if (settings->values[j] >= 0) instance.setControl(std::string(t.parameters[j]), settings->values[j]);
    const int offset = std::max(transportStart, 0);
    const int total = kFrames + offset;
    std::vector<float> inLeft(total), inRight(total);
    for (int i = 0; i < kFrames && !input.empty(); ++i) {
        inLeft[offset + i] = input[2 * i];
        inRight[offset + i] = input[2 * i + 1];
    }
    Played out;
    out.left.resize(total);
    out.right.resize(total);
    const Change change = changeFor(t);
    for (int start = 0; start < total; start += kBlock) {
        const int frames = std::min(kBlock, total - start);
        std::vector<HostEvent> events;
        if (start == 0 && hostBpm > 0.0f) events.push_back({0, {}, hostBpm, transportStart >= 0 ? 0.0f : -1.0f});
        if (transportStart >= 0 && offset >= start && offset < start + frames)
            events.push_back({static_cast<std::uint32_t>(offset - start), {}, hostBpm, 1.0f});
        for (const Note& n : kNotes)
            if (n.frame + offset >= start && n.frame + offset < start + frames)
                events.push_back({static_cast<std::uint32_t>(n.frame + offset - start),
                                  {static_cast<std::uint8_t>(n.on ? 0x90 : 0x80), static_cast<std::uint8_t>(n.key),
                                   static_cast<std::uint8_t>(n.on ? 100 : 0)}});
        std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
        // The change in the block that holds frame kChangeBlockStart after the transport start.
        if (kChangeBlockStart + offset >= start && kChangeBlockStart + offset < start + frames && !change.name.empty())
            instance.setControl(change.name, change.value);
        instance.run(frames, events, inLeft.data() + start, inRight.data() + start, out.left.data() + start,
                     out.right.data() + start);
    }
    out.latency = instance.control("latency");
    return out;
}

void setPortValue(const char* symbol, void* data, const void* value, std::uint32_t, std::uint32_t) {
    static_cast<Lv2Host::Instance*>(data)->setControl(symbol, *static_cast<const float*>(value));
}

bool silent(const std::vector<float>& v) {
    for (float x : v)
        if (x != 0.0f) return false;
    return true;
}

TEST(Lv2Plugins, TheDescriptionIsTheDeviceDescriptor) {
    Lv2Host host;
    for (const synth::DeviceType& t : synth::deviceTypes()) {
        SCOPED_TRACE(std::string(t.name));
        const LilvPlugin* plugin = host.plugin(pluginUri(t));
        ASSERT_NE(plugin, nullptr);
        const PortLayout layout = portLayout(t);
        ASSERT_EQ(lilv_plugin_get_num_ports(plugin), static_cast<std::uint32_t>(layout.count));
        std::vector<float> minimum(layout.count), maximum(layout.count), fallback(layout.count);
        lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), fallback.data());
        const live::LiveDevice fresh(t.number, 1, {});
        for (int j = 0; j < t.parameterCount(); ++j) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, layout.firstParameter + j);
            EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), t.parameters[j]);
            LilvNode* name = lilv_port_get_name(plugin, port);
            EXPECT_EQ(lilv_node_as_string(name), labelOf(t.parameters[j]));
            lilv_node_free(name);
            EXPECT_EQ(minimum[layout.firstParameter + j], 0.0f);
            EXPECT_EQ(maximum[layout.firstParameter + j], 254.0f);
            EXPECT_EQ(fallback[layout.firstParameter + j], fresh.defaultValue(j));
        }
        LilvNode* type = lilv_new_uri(host.world(), "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
        LilvNode* instrument = lilv_new_uri(host.world(), LV2_CORE__InstrumentPlugin);
        LilvNodes* classes = lilv_plugin_get_value(plugin, type);
        EXPECT_EQ(lilv_nodes_contains(classes, instrument), t.rule == synth::RenderRule::instrument);
        lilv_nodes_free(classes);
        lilv_node_free(instrument);
        lilv_node_free(type);
    }
}

TEST(Lv2Plugins, EveryPluginPlaysWhatTheSongRenders) {
    Lv2Host host;
    const std::vector<float> source = renderSource(songHeader() + sourceDevice() + "route source -> master\n");
    ASSERT_FALSE(silent(source));
    for (const synth::DeviceType& t : synth::deviceTypes()) {
        SCOPED_TRACE(std::string(t.name));
        const bool instrument = t.rule == synth::RenderRule::instrument;
        const Played got = play(host, t, instrument ? std::vector<float>{} : source);
        const std::vector<float> want = expectedSong(t);
        const int latency = instrument ? 0 : kRowFrames;  // an effect renders a row once it has all of it
        EXPECT_EQ(got.latency, latency);
        int mismatches = 0, first = -1;
        for (int i = 0; i + latency < kFrames; ++i)
            for (int c = 0; c < 2; ++c) {
                const float g = (c ? got.right : got.left)[i + latency];
                if (g != want[2 * i + c] && mismatches++ == 0) first = i;
            }
        EXPECT_EQ(mismatches, 0) << "first at frame " << first << ": " << (first >= 0 ? got.left[first + latency] : 0)
                                 << " against " << (first >= 0 ? want[2 * first] : 0) << ", input "
                                 << (first >= 0 && !instrument ? source[2 * first] : 0);
        const bool sampled = t.number == 18 || t.number == 21 || t.number == 23;
        if (!sampled) {
            EXPECT_FALSE(silent(want)) << "the comparison would prove little";
        }
        for (int i = 0; i < latency; ++i) EXPECT_EQ(got.left[i], 0.0f);
    }
}

TEST(Lv2Plugins, TheHostTempoOverridesTheTempoControl) {
    Lv2Host host;
    const synth::DeviceType& saw = *synth::findDeviceType(17);
    const Played got = play(host, saw, {}, static_cast<float>(kTempo));
    const std::vector<float> want = expectedSong(saw);
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(got.left[i], want[2 * i]) << "frame " << i;
}

// The transport starting mid-row (and mid-block) starts a row there: from then on the plugin
// plays what the song plays from its start, an instrument and an effect alike (given silence
// before: an effect that always renders, a reverb, has run on before the start, so its state
// differs from a fresh one by the tiny offsets it adds).
TEST(Lv2Plugins, RowsStartWithTheTransport) {
    Lv2Host host;
    const std::vector<float> source = renderSource(songHeader() + sourceDevice() + "route source -> master\n");
    for (int type : {17, 4}) {
        const synth::DeviceType& t = *synth::findDeviceType(type);
        SCOPED_TRACE(std::string(t.name));
        const bool instrument = t.rule == synth::RenderRule::instrument;
        const int start = 2500;
        const Played got = play(host, t, instrument ? std::vector<float>{} : source, static_cast<float>(kTempo), start);
        const std::vector<float> want = expectedSong(t);
        const int latency = instrument ? 0 : kRowFrames;
        for (int i = 0; i + latency < kFrames; ++i)
            ASSERT_EQ(got.left[start + latency + i], want[2 * i]) << "frame " << i;
    }
}

// A slot of a song written as a preset by vexa-song, applied to the plugin through lilv, and the
// plugin's saved state: the same device block, which vexa-song reads back.
TEST(Lv2Plugins, PresetsCarryTheDeviceBlock) {
    const std::string dir = ::testing::TempDir() + "vexa-lv2-preset";
    const std::string song = dir + ".song";
    {
        FILE* f = std::fopen(song.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("song\ndevice bell saw\n  voices 3\n  set tune=130 cutoff=90\nend\nroute bell -> master\n", f);
        std::fclose(f);
    }
    const std::string tool = std::string(VEXA_BIN_DIR) + "/vexa-song";
    ASSERT_EQ(std::system((tool + " preset " + song + " --slot bell -o " + dir).c_str()), 0);
    EXPECT_NE(std::system((tool + " preset " + song + " --slot nobody -o " + dir + "-x 2>/dev/null").c_str()), 0);

    Lv2Host host;
    LV2_URID_Map* map = host.mapFeature();
    LilvState* preset = lilv_state_new_from_file(host.world(), map, nullptr, (dir + "/preset.ttl").c_str());
    ASSERT_NE(preset, nullptr);
    Lv2Host::Instance instance(host, host.plugin("urn:vexa:lv2:saw"));
    lilv_state_restore(preset, instance.lilv(), setPortValue, &instance, 0, nullptr);
    EXPECT_EQ(instance.control("tune"), 130.0f);
    LilvState* saved = lilv_state_new_from_instance(host.plugin("urn:vexa:lv2:saw"), instance.lilv(), map, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(saved, nullptr);
    char* text = lilv_state_to_string(host.world(), map, host.unmapFeature(), saved, "urn:vexa:test", nullptr);
    const std::string turtle = text;
    lilv_free(text);
    EXPECT_NE(turtle.find("voices 3"), std::string::npos) << turtle;
    EXPECT_NE(turtle.find("tune=130 cutoff=90"), std::string::npos) << turtle;
    lilv_state_free(saved);
    lilv_state_free(preset);

    const std::string hostSaved = dir + "/saved.ttl";
    {
        FILE* f = std::fopen(hostSaved.c_str(), "w");
        std::fputs(turtle.c_str(), f);
        std::fclose(f);
    }
    EXPECT_EQ(std::system((tool + " preset --read " + hostSaved + " -o " + dir + "/back.song").c_str()), 0);
}

}  // namespace
}  // namespace vexa::lv2::test
