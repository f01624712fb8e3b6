#pragma once
// Where a tool's output goes, so that it appears only when complete and never destroys what
// was there in the wrong way.
//   - "-" is standard output.
//   - A regular file, or a path that does not exist yet, is written under a temporary name
//     beside it (OUT.part-PID) that `commit` renames over it: a failed or interrupted run
//     leaves an older file of that name untouched.
//   - A symbolic link is followed; its target is replaced in the same way and the link stays.
//   - Anything else that exists (a character device such as /dev/null, a FIFO) is never
//     replaced: the bytes are staged in the run's temporary folder and `commit` writes them
//     into it. A folder is refused.
// The temporary is registered with temporaries.h, so SIGINT and SIGTERM remove it, and an
// OUT.part-PID left by a killed run (its process gone) is removed by the next OutputFile for OUT.
// It is made as a new file when the OutputFile is, never through a link someone planted.
#include <cstddef>
#include <cstdio>
#include <string>

#include "tools/common/temporaries.h"

namespace vexa::tools {

class OutputFile {
public:
    // Throws ToolError (exit 1) when the path cannot be an output (a folder, a link loop).
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where writers put the bytes: a file made empty for this output (a library may open it
    // again by its name).
    const std::string& temporaryPath() const { return temporary_.path(); }
    // The path as the user gave it, for messages.
    const std::string& finalPath() const { return path_; }
    // The temporary file opened for writing, kept open until `commit`; throws ToolError.
    std::FILE* open();
    // Closes the file if it is open and puts the bytes in place; throws ToolError (exit 1).
    void commit();

private:
    std::string path_;     // as given
    std::string target_;   // the symbolic links resolved; empty for standard output
    bool direct_ = false;  // written into, not renamed over
    TemporaryPath temporary_;
    int fd_ = -1;  // the temporary, made when the output is; `file_` once opened
    std::FILE* file_ = nullptr;
};

// Writes bytes to `path` through an OutputFile ("-" for standard output).
void writeOutput(const std::string& path, const void* data, std::size_t size);

// Flushes standard output; throws ToolError (exit 1) if anything written to it was lost
// (a full disk, a closed pipe).
void finishStandardOutput();

}  // namespace vexa::tools
