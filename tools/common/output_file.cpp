#include "tools/common/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/tool_error.h"

namespace vexa::tools {

OutputFile::OutputFile(std::string finalPath) : final_(std::move(finalPath)) {
    temporary_ = final_ + ".part-" + std::to_string(::getpid());
}

OutputFile::~OutputFile() {
    if (!committed_) std::remove(temporary_.c_str());
}

void OutputFile::commit() {
    if (std::rename(temporary_.c_str(), final_.c_str()) != 0)
        throw failure("cannot write " + final_ + ": " + std::strerror(errno));
    committed_ = true;
}

void writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    OutputFile out(path);
    std::FILE* f = std::fopen(out.temporaryPath().c_str(), "wb");
    if (!f) throw failure("cannot create " + path + ": " + std::strerror(errno));
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) throw failure("cannot write " + path + ": " + std::strerror(errno));
    out.commit();
}

}  // namespace vexa::tools
