#pragma once
// An output written under a temporary name and renamed into place only when complete, so a
// failed run never leaves a half-written file under the real name.
#include <cstdio>
#include <string>

namespace vexa::inspect {

class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(std::string& error);
    std::FILE* file() const { return file_; }
    const std::string& temporaryPath() const { return temporary_; }
    // Closes the temporary file (if still open) and renames it to the real name.
    bool commit(std::string& error);
    // For writers that produce the temporary file themselves.
    bool commitWritten(std::string& error);

private:
    std::string path_, temporary_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace vexa::inspect
