// Build step: compiles the song source into the blob that is embedded in the program.
// Usage: vexa_song_datagen SOURCE BLOB. Errors print "FILE:LINE:COL: message" and exit 2.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "synth/source/song_source.h"

// Reads the whole source, compiles it in memory and starts writing only when that succeeded, so a
// source error leaves the output file as it was. Bad usage or a bad source exits with 2, an output
// failure with 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE BLOB\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 2;
    }
    // The extra parentheses keep this from parsing as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto result = vexa::synth::source::compileSource(text);
    if (!result) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], result.error->line, result.error->column,
                     result.error->message.c_str());
        return 2;
    }
    // Writing to a second file and renaming it afterwards keeps a failed write from touching BLOB.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(result.blob.data()), static_cast<std::streamsize>(result.blob.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "%s: cannot rename to %s\n", temporary.c_str(), argv[2]);
        return 1;
    }
    return 0;
}
