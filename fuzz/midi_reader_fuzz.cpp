// Throws arbitrary bytes at the MIDI file reader, and imports every file it accepts: an import
// that succeeds must give song source that compiles.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "live/midi_file.h"
#include "live/midi_import.h"
#include "synth/source/song_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto file = vexa::live::readMidiFile({data, size}, error);
    if (!file) return 0;
    vexa::live::MidiImportOptions options;
    options.rowsPerBeat = size > 0 ? 1 + data[0] % 16 : 4;
    const vexa::live::MidiImport imported = vexa::live::importMidi(*file, options);
    if (!imported) return 0;
    const auto compiled = vexa::synth::source::compileSource(imported.source);
    if (!compiled) {
        std::fprintf(stderr, "imported source does not compile: %d: %s\n%s", compiled.error->line,
                     compiled.error->message.c_str(), imported.source.c_str());
        std::abort();
    }
    return 0;
}
