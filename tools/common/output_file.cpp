/*
 * Stages each output in a temporary and puts it in place only on commit. The OutputFile
 * constructor settles the route: a regular or new target gets a temporary beside it that is
 * renamed over it, while standard output and special files get one in the run's folder whose bytes
 * are copied across. Writers fill the temporary, through open or by its path, and must then call
 * commit; without it the target stays as it was and the TemporaryPath member deletes the
 * temporary. Failures are thrown as errors, not returned.
 */
#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "tools/common/tool_error.h"

namespace vexa::tools {

namespace {

namespace fs = std::filesystem;

std::string systemError() { return std::strerror(errno); }

// `path` with every symbolic link of its last component followed.
std::string resolveLinks(const std::string& path) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat s {};
        // A path that does not exist ends the walk too, so a dangling link yields the file it
        // names, which can then be made.
        if (::lstat(p.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) return p.string();
        std::error_code error;
        const fs::path link = fs::read_symlink(p, error);
        if (error) throw failure("cannot write " + path + ": " + error.message());
        // A relative link counts from the folder that holds it: /a/out pointing to b/c gives
        // /a/b/c.
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    throw failure("cannot write " + path + ": too many levels of symbolic links");
}

// Removes NAME.part-PID files beside `target` that a killed run left. Each folder is listed
// once per run, so a folder of thousands of frames is not listed for every frame.
void removeStaleParts(const fs::path& target) {
    static std::mutex mutex;
    static std::map<std::string, std::set<std::string>> staleByFolder;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
    auto [it, inserted] = staleByFolder.try_emplace(folder);
    if (inserted) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) {
            // Stale names of every output in the folder are kept, since later outputs there rely
            // on this one listing.
            const std::string name = entry.path().filename().string();
            const std::size_t at = name.rfind(".part-");
            if (at != std::string::npos && isStalePartName(name, name.substr(0, at))) it->second.insert(name);
        }
    }
    const std::string base = target.filename().string();
    for (auto name = it->second.begin(); name != it->second.end();) {
        // Checked again because the process id may have come into use since the listing; names
        // that belong to other outputs stay in the set.
        if (isStalePartName(*name, base)) {
            ::unlink((fs::path(folder) / *name).c_str());
            name = it->second.erase(name);
        } else {
            ++name;
        }
    }
}

void copyInto(int fd, const std::string& from, const std::string& name) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw failure("cannot write " + name + ": " + systemError());
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string error = systemError();
            ::close(in);
            throw failure("cannot write " + name + ": " + error);
        }
        if (n == 0) break;
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                const std::string error = w < 0 ? systemError() : "short write";
                ::close(in);
                throw failure("cannot write " + name + ": " + error);
            }
            done += w;
        }
    }
    ::close(in);
}

// Makes `temporary` as a new, empty file of this process, never through a link planted
// there: an OUT.part-PID that is already there is taken away only when it is a file of this
// user (left by a killed run that had this process id); anything else stops the output.
int createTemporary(const std::string& temporary, const std::string& path) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0666);
    struct stat s {};
    if (fd < 0 && errno == EEXIST && ::lstat(temporary.c_str(), &s) == 0 && S_ISREG(s.st_mode) &&
        s.st_uid == ::geteuid() && ::unlink(temporary.c_str()) == 0)
        fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST)
        throw failure("cannot write " + path + ": " + temporary + " is in the way (not a file of this user)");
    if (fd < 0) throw failure("cannot write " + path + ": " + systemError());
    return fd;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) throw badInput("an output path is empty");
    std::string temporary;
    if (path_ == "-") {
        direct_ = true;
    } else {
        target_ = resolveLinks(path_);
        struct stat s {};
        if (::stat(target_.c_str(), &s) == 0) {
            if (S_ISDIR(s.st_mode)) throw failure("cannot write " + path_ + ": it is a folder");
            direct_ = !S_ISREG(s.st_mode);
        } else if (errno != ENOENT) {
            throw failure("cannot write " + path_ + ": " + systemError());
        }
    }
    if (direct_) {
        // The object's address keeps apart the staged files of outputs that are alive at the same
        // time.
        temporary = runTemporaryFolder() + "/output-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    } else {
        removeStaleParts(target_);
        temporary = target_ + ".part-" + std::to_string(::getpid());
    }
    temporary_ = TemporaryPath(temporary);
    fd_ = createTemporary(temporary, path_);
}

// Closing the stream also closes fd_, so only one of the two is closed here. temporary_ is
// destroyed after this body and removes the file unless commit has already dealt with it.
OutputFile::~OutputFile() {
    if (file_)
        std::fclose(file_);
    else if (fd_ >= 0)
        ::close(fd_);
}

std::FILE* OutputFile::open() {
    if (!file_) file_ = ::fdopen(fd_, "wb");
    if (!file_) throw failure("cannot write " + path_ + ": " + systemError());
    return file_;
}

void OutputFile::commit() {
    if (file_) {
        // Read before fclose, which ends the stream. fclose still writes what is buffered, so a
        // full disk may show only there.
        const bool failed = std::ferror(file_) != 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        fd_ = -1;
        if (failed || !closed) throw failure("cannot write " + path_ + ": " + systemError());
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!direct_) {
        if (std::rename(temporaryPath().c_str(), target_.c_str()) != 0)
            throw failure("cannot write " + path_ + ": " + systemError());
        // The rename has used up the temporary's name, so it is only forgotten, not unlinked.
        temporary_.release();
        return;
    }
    if (target_.empty()) {
        // Text already printed through stdio has to go out first, because copyInto writes to the
        // descriptor directly, past that buffer.
        if (std::fflush(stdout) != 0) throw failure("cannot write to standard output: " + systemError());
        copyInto(STDOUT_FILENO, temporaryPath(), "to standard output");
    } else {
        // Without O_CREAT, a device or FIFO that has vanished since the constructor is an error
        // instead of becoming a new regular file.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw failure("cannot write " + path_ + ": " + systemError());
        try {
            copyInto(fd, temporaryPath(), path_);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) throw failure("cannot write " + path_ + ": " + systemError());
    }
    temporary_.remove();
}

void writeOutput(const std::string& path, const void* data, std::size_t size) {
    OutputFile out(path);
    std::FILE* f = out.open();
    // A failed write sets the stream's error flag, which commit checks, so the result is not
    // tested here.
    std::fwrite(data, 1, size, f);
    out.commit();
}

void finishStandardOutput() {
    // The flag is tested as well because an earlier write may have failed even when this flush
    // succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw failure("cannot write to standard output: " + systemError());
}

}  // namespace vexa::tools
