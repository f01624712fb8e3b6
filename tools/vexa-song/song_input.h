#pragma once
// Where vexa-song's SONG argument comes from: a file, standard input ("-"), or, when no
// argument is given, the song compiled into the program. Song source text is compiled on
// the way in, so every command takes source and blobs alike.
#include <cstdint>
#include <string>
#include <vector>

#include "synth/song.h"
#if HAVE_VEXA_SONGSRC
#include "synth/source/song_source.h"
#endif

namespace vexa::tools::song {

// The bytes of a file, or of standard input for "-". Throws ToolError (exit 2) on failure.
std::vector<std::uint8_t> readInput(const std::string& path);

// The blob compiled from song source; a source error throws ToolError (exit 2) whose
// message is "FILE:LINE:COL: message".
std::vector<std::uint8_t> compileSourceFile(const std::string& path, const std::vector<std::uint8_t>& text);
#if HAVE_VEXA_SONGSRC
// The same with everything the compiler tells about the source (slot names, patterns).
synth::source::CompileResult compileSourceText(const std::string& path, const std::vector<std::uint8_t>& text);
#endif

// The song blob for SONG: compiled from source text when the input is song source,
// otherwise taken as a blob. An empty path means the compiled-in song.
std::vector<std::uint8_t> songBlob(const std::string& path);

// The error for bytes the reader rejected (`error`: its description): the compiler's located
// error instead when the bytes open as song source (one with a zero byte is taken for a
// blob, and compile, render, info and play all say why in the same words).
[[noreturn]] void rejectSong(const std::string& path, const std::vector<std::uint8_t>& bytes, const std::string& error);

// Throws ToolError (exit 2) naming the budget when the song's stored samples and the bank
// waves it reads from the installed bank pass the one song's decoded-sample budget.
void checkSampleBudget(const std::string& label, const synth::Song& song);

// songBlob, read and validated; a malformed song throws ToolError (exit 2) naming the
// input, the byte offset and the field.
synth::Song loadSong(const std::string& path);

}  // namespace vexa::tools::song
