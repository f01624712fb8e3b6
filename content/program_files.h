#pragma once
// The presentation's GPU program texts as files: one per program of the table, named as the
// build names it (NAME.hlsl), in a folder the user edits. A missing file keeps the embedded
// text.
#include <string>
#include <string_view>
#include <vector>

#include "shaders/programs.h"

namespace vexa {

class ProgramFiles {
public:
    ProgramFiles() = default;
    explicit ProgramFiles(std::string folder) : folder_(std::move(folder)) {}

    // Reads every program's file that the folder has. False with `error` (the file and why)
    // when the folder or a file cannot be read.
    bool load(std::string& error);
    // Reads one program's file into `text`; false with `error`. The text in use stays until
    // `replace` (once the new one has compiled).
    bool readFile(shaders::Program program, std::string& text, std::string& error) const;
    void replace(shaders::Program program, std::string text) { texts_[shaders::index(program)] = std::move(text); }

    const std::string& folder() const { return folder_; }
    std::string path(shaders::Program program) const;
    bool fromFolder(shaders::Program program) const { return !texts_[shaders::index(program)].empty(); }
    // The folder's text, or the embedded one when the folder has none.
    std::string_view text(shaders::Program program) const;
    // "output, blur" or "none (all compiled in)".
    std::string fromFolderList() const;
    // The program a file of the folder holds, by its name; false for any other name.
    static bool programNamed(std::string_view fileName, shaders::Program& program);

private:
    std::string folder_;
    std::string texts_[shaders::programCount];
};

// The first error of a compiler's log as "FILE:LINE:COL: message" (glslang's "ERROR: 0:12:"
// and Direct3D's "(12,5): error X3000:" forms; column 1 where the log gives none), or
// "FILE: " and the log's first line when it names no place.
std::string locatedCompilerMessage(const std::string& file, const std::string& log);

// Every embedded program text as the file NAME.hlsl, then index.txt listing which passes and
// effects use each: the folder `vexa-inspect programs` writes (through the tools' output files).
struct ProgramFileText {
    std::string name;
    std::string bytes;
};
std::vector<ProgramFileText> programFileTexts();

}  // namespace vexa
