// vexa-song info: what a song holds, and its routing as a graphviz graph.
#include <cstdio>
#include <memory>
#include <string>

#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/devices/sample_extra.h"
#include "synth/song_timing.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "tools/vexa-song/song_input.h"

namespace vexa::tools::song {

namespace {

struct InfoOptions {
    std::string song;
    std::string dot;
};

// Gives "none" for a type number that has no entry in the device table, so callers can print the
// result without a check of their own.
std::string typeName(int type) {
    const synth::DeviceType* t = synth::findDeviceType(type);
    return t ? std::string(t->name) : std::string("none");
}

// Slot 0 is answered before its type is looked up, because it stands for the master rather than a
// device. Another slot gives its number and type name, as in "3: " followed by the name.
std::string slotLabel(const synth::Song& song, int slot) {
    if (slot == 0) return "master";
    return std::to_string(slot) + ": " + typeName(song.deviceTypes[slot]);
}

void printInfo(const synth::Song& song) {
    // The row count is turned into frames once, and the seconds below come from that figure at
    // 44100 frames a second: 441000 frames print as 10.000 s.
    const std::int64_t frames = synth::framesForRows(song, song.songLength);
    std::printf("tempo            %d bpm\n", song.tempo);
    std::printf("rows per beat    %d\n", song.rowsPerBeat);
    std::printf("samples per row  %d\n", synth::samplesPerRowFor(song.tempo, song.rowsPerBeat));
    std::printf("song length      %u rows (%lld frames, %.3f s)\n", song.songLength, static_cast<long long>(frames),
                frames / 44100.0);
    std::printf("size             %zu bytes\n", song.bytes.size());
    std::printf("slots            %d\n", song.deviceCount);
    std::printf("  slot 0  type  0  control track  %zu rows\n", song.control.rows());
    // Starts at 1 because slot 0 has just been printed as the control track, with its row count
    // taken from song.control instead of a device block.
    for (int slot = 1; slot < song.deviceCount; ++slot) {
        const synth::DeviceBlock& b = song.blocks[slot];
        std::printf("  slot %d  type %2d  %-22s range %d..%d  rows %d  voice columns %d\n", slot, b.type,
                    typeName(b.type).c_str(), b.rangeStart, b.rangeEnd, b.rowCount, b.voiceColumns);
        // One indented line for each sample description; a device for which none comes back adds
        // nothing under its slot.
        for (const std::string& line : synth::describeSamples(song, b)) std::printf("          %s\n", line.c_str());
    }
    std::printf("processing order");
    // The order has one entry fewer than there are slots. The test is written as k + 1 <
    // deviceCount, so a count of 0 or 1 prints an empty list.
    for (int k = 0; k + 1 < song.deviceCount; ++k) std::printf(" %d", song.processingOrder[k]);
    std::printf("\nconnections      %zu\n", song.connections.size());
    for (const synth::Connection& c : song.connections)
        std::printf("  %d -> %d  amount %d (gain %.3f)\n", c.source, c.destination, c.amount, c.amount / 255.0);
}

// Builds the whole graph as text in memory. Nodes are named by slot number (s0, s1 and so on) and
// the type name is only a label, so two devices of the same type stay separate nodes.
std::string dotGraph(const synth::Song& song) {
    std::string dot = "digraph song {\n  rankdir=LR;\n  node [shape=box];\n";
    for (int slot = 0; slot < song.deviceCount; ++slot)
        dot += "  s" + std::to_string(slot) + " [label=\"" + slotLabel(song, slot) + "\"];\n";
    char gain[32];
    for (const synth::Connection& c : song.connections) {
        // 255 is unity gain, so an amount of 255 is labelled 1.00 and 128 is labelled 0.50. A
        // connection from slot 3 to slot 0 at full amount becomes s3 -> s0 with the label 1.00.
        std::snprintf(gain, sizeof gain, "%.2f", c.amount / 255.0);
        dot += "  s" + std::to_string(c.source) + " -> s" + std::to_string(c.destination) + " [label=\"" + gain +
               "\"];\n";
    }
    return dot + "}\n";
}

}  // namespace

Runner addInfoCommand(CLI::App& app) {
    auto o = std::make_shared<InfoOptions>();
    CLI::App* c = app.add_subcommand("info", "print a song's tempo, slots, processing order and connections");
    c->add_option("SONG", o->song, "song blob or source file, '-' for standard input (default: the compiled-in song)");
    c->add_option("--dot", o->dot, "also write the routing graph for graphviz to this file ('-': standard output)");
    return [o] {
        const synth::Song song = loadSong(o->song);
        printInfo(song);
        // An empty name means the option was not given. The text report is printed either way; the
        // graph comes in addition to it.
        if (!o->dot.empty()) {
            const std::string dot = dotGraph(song);
            writeOutput(o->dot, dot.data(), dot.size());
        }
        return 0;
    };
}

}  // namespace vexa::tools::song
