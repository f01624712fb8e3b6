// vexa-song from-midi: a Standard MIDI File as song source, one slot per track.
#include <cstdio>
#include <memory>
#include <string>

#include "live/midi_file.h"
#include "live/midi_import.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "tools/vexa-song/named_song.h"
#include "tools/vexa-song/slot_settings.h"
#include "tools/vexa-song/song_input.h"
#include "tools/common/number_option.h"

namespace vexa::tools::song {

namespace {
// Filled in by the command-line parser and read by the runner afterwards.
struct FromMidiOptions {
    std::string midi;
    std::string devices;
    // Four rows to a quarter note makes each row a sixteenth.
    int rowsPerBeat = 4;
    std::string output;
};
}  // namespace

Runner addFromMidiCommand(CLI::App& app) {
    // Shared ownership, because the parser keeps references to these fields and the runner reads
    // them after this function has returned.
    auto o = std::make_shared<FromMidiOptions>();
    CLI::App* c = app.add_subcommand("from-midi",
                                     "from-midi FILE.mid -o OUT.song: a MIDI file (format 0 or 1) as song source");
    c->add_option("FILE", o->midi, "the Standard MIDI File, '-' for standard input")->required();
    c->add_option("--devices", o->devices,
                  "a song whose slots give the devices, by track name (others get a default saw synth)");
    c->add_option("--rows-per-beat", o->rowsPerBeat, "rows per beat (quarter note), 1..255")
        ->check(decimalFrom(1, 255));
    c->add_option("-o,--output", o->output, "the song source, '-' for standard output")->required();
    return [o] {
        // Stays empty when no device song is named, in which case no lookup is installed below.
        std::optional<NamedSong> devices;
        if (!o->devices.empty()) devices = loadNamedSong(o->devices);
        const std::vector<std::uint8_t> bytes = readInput(o->midi);
        std::string error;
        // The reader and the importer get the same rows per beat, so both work on one grid.
        const std::optional<live::MidiFile> file = live::readMidiFile(bytes, error, {o->rowsPerBeat});
        if (!file) throw badInputAt(o->midi, error);
        live::MidiImportOptions options;
        options.rowsPerBeat = o->rowsPerBeat;
        // The lookup refers to `devices` by reference, which is valid because the import finishes
        // while that variable is still in scope.
        if (devices) options.device = [&](const std::string& name) { return slotSettings(*devices, name); };
        const live::MidiImport imported = live::importMidi(*file, options);
        if (!imported) throw badInputAt(o->midi, imported.error);
        // Reached only once reading and importing have both succeeded, so a bad MIDI file writes
        // no output.
        writeOutput(o->output, imported.source.data(), imported.source.size());
        // The summary goes to standard error because standard output may be carrying the song
        // source.
        std::fprintf(stderr, "%s: %s\n", o->midi.c_str(), imported.summary.c_str());
        return 0;
    };
}

}  // namespace vexa::tools::song
