/*
 * Carries an output through opening, writing and committing: the real path plus a process-id
 * suffix names the temporary file, which therefore sits in the same directory, and the destructor
 * removes whatever was not renamed.
 */
#include "tools/vexa-inspect/output_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vexa::inspect {

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), temporary_(path_ + ".tmp" + std::to_string(::getpid())) {}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
    if (!committed_) std::remove(temporary_.c_str());
}

bool OutputFile::open(std::string& error) {
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (!file_) error = "cannot write " + path_ + ": " + std::strerror(errno);
    return file_ != nullptr;
}

bool OutputFile::commit(std::string& error) {
    if (file_) {
        // The error flag has to be read before fclose, which ends the stream. fclose can fail as
        // well, since it flushes the last buffered bytes.
        const bool failed = std::ferror(file_) != 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (failed || !closed) {
            error = "cannot write " + path_;
            return false;
        }
    }
    return commitWritten(error);
}

bool OutputFile::commitWritten(std::string& error) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = "cannot rename into " + path_ + ": " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace vexa::inspect
