#pragma once
// An output that appears under its final name only when it is complete: everything is
// written to a temporary file beside it, which `commit` renames. Destroyed uncommitted,
// the temporary file is removed and an older file of the final name stays untouched.
#include <string>

namespace vexa::tools {

class OutputFile {
public:
    explicit OutputFile(std::string finalPath);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    const std::string& finalPath() const { return final_; }
    // Renames the temporary file to the final name; throws ToolError on failure.
    void commit();

private:
    std::string final_;
    std::string temporary_;
    bool committed_ = false;
};

// Writes bytes to `path` through an OutputFile.
void writeFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace vexa::tools
